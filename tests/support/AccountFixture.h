#pragma once

#include "account/CZhuCe.h"
#include "tests/support/OperationsFixture.h"
#include "tests/support/WindowDriver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// An account test on a database with the schema in place and nobody logged in.
class AccountTest : public OperationsTest {
protected:
    static inline const QString kAccount = QStringLiteral("zhang01");
    static inline const QString kPassword = QStringLiteral("Secret1");

    void SetUp() override
    {
        OperationsTest::SetUp();
        g_nSortId = 0;
    }

    static int registerAccount(const QString& account, const QString& password = kPassword)
    {
        CShuJuKu db;
        return db.Register(account, password, QStringLiteral("张三"), QStringLiteral("13800138000"),
                           QStringLiteral("code123"), QStringLiteral("我的小学叫什么"), QStringLiteral("第一小学"));
    }

    qint32 idOf(const QString& account)
    {
        return sql(QStringLiteral("SELECT SortId FROM YongHu WHERE ZhangHao = ?"), {account}).value(0).toInt();
    }

    int accounts() { return sql(QStringLiteral("SELECT count(*) FROM YongHu")).value(0).toInt(); }
};

// The password fillRegistration types.
inline const QString kFormPassword = QStringLiteral("Mima123");

// Fills every field of a registration dialog with a valid form for account.
inline void fillRegistration(const QWidget& dialog, const QString& account)
{
    const std::pair<int, QString> fields[] = {
        {CZhuCe::kAccountEdit, account},
        {CZhuCe::kPasswordEdit, kFormPassword},
        {CZhuCe::kRepeatedPasswordEdit, kFormPassword},
        {CZhuCe::kNameEdit, QStringLiteral("李四")},
        {CZhuCe::kPhoneEdit, QStringLiteral("13900139000")},
        {CZhuCe::kSecurityCodeEdit, QStringLiteral("anquan1")},
        {CZhuCe::kQuestionEdit, QStringLiteral("最喜欢的颜色")},
        {CZhuCe::kAnswerEdit, QStringLiteral("蓝色的")},
    };
    for (const auto& [id, text] : fields) {
        QLineEdit* edit = control<QLineEdit>(dialog, id);
        edit->clear();
        typeInto(edit, text);
    }
}

// Drives the next modal dialog of type Dialog once its exec() has shown it; drive must
// close it. Fails the test when no such dialog opens within a few seconds.
template <typename Dialog>
void driveNextModal(std::function<void(Dialog&)> drive)
{
    auto* timer = new QTimer;
    const auto deadline = std::make_shared<QDeadlineTimer>(5000);
    QObject::connect(timer, &QTimer::timeout, [timer, drive, deadline] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && !deadline->hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            drive(*dialog);
        else
            ADD_FAILURE() << "no modal " << Dialog::staticMetaObject.className() << " opened";
    });
    timer->start(0);
}
