/*
 * Checks which locales the program asks Qt's translations for, and that the installed translation
 * reaches real widgets. The first test hands fixed system locales to candidates, so it needs
 * nothing installed. The second installs the translations for the running system, then reads texts
 * back from a message box and a file dialog without showing either.
 */
#include "widgets/QtTranslations.h"

#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using Locales = QList<QLocale>;

// The lists are compared in order: the system's own Chinese comes first and simplified Chinese
// last. zh_HK gives Hong Kong, Taiwan, simplified, while zh_CN gives simplified once, not twice.
TEST(QtTranslationsTest, TheSystemsChineseElseSimplifiedChinese)
{
    const QLocale simplified(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    const QLocale hongKong(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong);
    const QLocale singapore(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::Singapore);
    const struct {
        const char* what;
        QLocale system;
        Locales expected;
    } cases[] = {
        {"not set (C)", QLocale::c(), {simplified}},
        {"C.UTF-8", QLocale(QStringLiteral("C.UTF-8")), {simplified}},
        {"zh_CN", simplified, {simplified}},
        {"zh_TW", taiwan, {taiwan, simplified}},
        {"zh_HK", hongKong, {hongKong, taiwan, simplified}},
        {"zh_SG", singapore, {singapore, simplified}},
        // The program has no other language: English buttons under Chinese texts would be worse.
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), {simplified}},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany), {simplified}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QtTranslations::candidates(c.system), c.expected);
    }
}

// The program's own texts are Chinese; after start-up Qt's standard buttons and dialogs are
// too (Qt's translation for the test machine's locale, "C" here, is the simplified one).
TEST(QtTranslationsTest, StandardButtonsAndTheFileChooserSpeakChinese)
{
    // Comes before any widget is built, so the box and the chooser are created with translated
    // texts. As an assertion it ends the test here instead of letting each button fail in turn.
    ASSERT_TRUE(QtTranslations::install()) << "qt6-translations-l10n is not installed";
    const QRegularExpression han(QStringLiteral("\\p{Han}"));

    const auto box = messageBox(QMessageBox::Question, QStringLiteral("删除确认"), QStringLiteral("请确认是否删除?"),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    for (const QMessageBox::StandardButton which :
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel}) {
        const QString text = box->button(which)->text();
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(han));
    }
    // A system set to traditional Chinese gets other words, so there only the Han check above
    // applies.
    if (QLocale::system().language() != QLocale::Chinese ||
        QLocale::system().script() != QLocale::TraditionalHanScript) {
        // Only the start is compared, because Qt's text may go on with a shortcut letter, as in
        // "是(&Y)".
        EXPECT_TRUE(box->button(QMessageBox::Ok)->text().startsWith(QStringLiteral("确定")));
        EXPECT_TRUE(box->button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
        EXPECT_TRUE(box->button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    }

    QFileDialog chooser(nullptr, QStringLiteral("导出CSV"));
    // A native dialog would have no Qt labels to find; this option has Qt build its own.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        SCOPED_TRACE(name);
        const auto* label = chooser.findChild<QLabel*>(QLatin1String(name));
        // Stops before the null label would be read below, should Qt not use this object name.
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().contains(han)) << label->text().toStdString();
    }
}

} // namespace
