/*
 * Shows a label and a percentage bar side by side while data is read; showProgress() updates both,
 * taking the label's wording from nameOf().
 */
#include "app/LoadStatus.h"

#include "widgets/ControlId.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QProgressBar>

QString LoadStatus::nameOf(const QString& table)
{
    // Built on the first call and kept for later ones.
    static const QHash<QString, QString> names = {
        {QStringLiteral("DianPu"), QStringLiteral("店铺")}, {QStringLiteral("YuTang"), QStringLiteral("鱼苗")},
        {QStringLiteral("HuoHao"), QStringLiteral("货号")}, {QStringLiteral("GuanJianZi"), QStringLiteral("关键字")},
        {QStringLiteral("RenWu"), QStringLiteral("任务")},  {QStringLiteral("WeiXin"), QStringLiteral("微信号")},
        {QStringLiteral("DuanYu"), QStringLiteral("短语")}, {QStringLiteral("FenZu"), QStringLiteral("短语分组")},
    };
    // A table without an entry is shown under its database name.
    return names.value(table, table);
}

LoadStatus::LoadStatus(QWidget* parent)
    : QWidget(parent)
    , m_what(withId(new QLabel(QStringLiteral("正在读取数据"), this), kWhatLabel))
    , m_bar(withId(new QProgressBar(this), kProgressBar))
{
    // QProgressBar ignores values outside its range, so a percent of 101 would leave the bar where
    // it stood.
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setFixedWidth(240);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_what);
    layout->addWidget(m_bar);
}

void LoadStatus::showProgress(const QString& table, int percent)
{
    m_what->setText(QStringLiteral("正在读取%1").arg(nameOf(table)));
    m_bar->setValue(percent);
}
