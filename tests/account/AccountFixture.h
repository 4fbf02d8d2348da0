#pragma once

#include "OperationsFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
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

// The window tests need one backend only: the store tests cover both.
#define QUORVANE_ON_SQLITE(Suite)                                                                                      \
    INSTANTIATE_TEST_SUITE_P(Sqlite, Suite, ::testing::Values(Backend::Sqlite),                                         \
                             [](const ::testing::TestParamInfo<Backend>& info) { return backendName(info.param); })

// The control with the given id (its object name) in window; fails the test when missing.
template <typename Control>
Control* control(const QWidget& window, const char* id)
{
    auto* found = window.findChild<Control*>(QString::fromLatin1(id));
    EXPECT_TRUE(found) << "no control " << id;
    return found;
}

// Types text into widget the way an operator does: ASCII from the keyboard, every other
// character committed by the input method.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(c);
            QApplication::sendEvent(widget, &commit);
        }
    }
}

// The password fillRegistration types.
inline const QString kFormPassword = QStringLiteral("Mima123");

// Fills every field of a registration dialog with a valid form for account.
inline void fillRegistration(const QWidget& dialog, const QString& account)
{
    const std::pair<const char*, QString> fields[] = {
        {"1028", account},                        {"1031", kFormPassword},
        {"1034", kFormPassword},                  {"1036", QStringLiteral("李四")},
        {"1035", QStringLiteral("13900139000")},  {"1029", QStringLiteral("anquan1")},
        {"1047", QStringLiteral("最喜欢的颜色")}, {"1030", QStringLiteral("蓝色的")},
    };
    for (const auto& [id, text] : fields) {
        QLineEdit* edit = control<QLineEdit>(dialog, id);
        edit->clear();
        typeText(edit, text);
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
