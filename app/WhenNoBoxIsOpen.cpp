#include "app/WhenNoBoxIsOpen.h"

#include <QApplication>

namespace {
// How often a waiting action looks again; a box closed by the operator is noticed soon
// enough at this pace.
constexpr int kRetryMs = 100;
} // namespace

WhenNoBoxIsOpen::WhenNoBoxIsOpen(std::function<void()> action, QObject* parent)
    : QObject(parent)
    , m_action(std::move(action))
{
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &WhenNoBoxIsOpen::runIfNoBoxIsOpen);
}

void WhenNoBoxIsOpen::request()
{
    if (!m_retry.isActive())
        runIfNoBoxIsOpen();
}

void WhenNoBoxIsOpen::runIfNoBoxIsOpen()
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        m_retry.start();
        return;
    }
    m_retry.stop();
    m_action();
}
