#include "widgets/MessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QPointer>
#include <QSpacerItem>
#include <QWindow>

std::unique_ptr<QMessageBox> messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                        QWidget* owner)
{
    auto box = std::make_unique<QMessageBox>(icon, title, QString(), buttons, owner);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setDefaultButton(defaultButton);
    // A short text leaves the box too narrow for its title, which the window manager would
    // cut short; the caption font is larger than the box's and shares the bar with its buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const int titleWidth = box->fontMetrics().horizontalAdvance(title) * 3 / 2 + 80;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    return box;
}

namespace {

// A window of the program's own that a box can stand over, shown: not a tooltip, a menu, or
// the notification area's balloon or icon (Qt's own windows, which carry no caption).
bool ordinary(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return (type == Qt::Window || type == Qt::Dialog) && !window->windowTitle().isEmpty() && window->isVisible() &&
           !window->isMinimized();
}

// The windows that were active, the latest last. Between a file chooser or a box closing and
// the window manager handing the focus back, no window is active; a box asked for then
// answers the window that was active before.
class ActiveWindows final : public QObject {
public:
    explicit ActiveWindows(QObject* parent)
        : QObject(parent)
    {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ActiveWindows::note);
    }

    QWidget* latestShown() const
    {
        for (auto it = m_windows.crbegin(); it != m_windows.crend(); ++it) {
            if (*it && ordinary(*it))
                return *it;
        }
        return nullptr;
    }

private:
    static constexpr qsizetype kKept = 8;

    void note(QWindow* focused)
    {
        if (!focused)
            return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() != focused)
                continue;
            m_windows.removeIf([window](const QPointer<QWidget>& w) { return !w || w == window; });
            m_windows.append(window);
            if (m_windows.size() > kKept)
                m_windows.removeFirst();
            return;
        }
    }

    QList<QPointer<QWidget>> m_windows;
};

QPointer<ActiveWindows> activeWindows;

// The one ordinary window shown, if there is only one: the main window just after the
// login, before the window manager has made it active.
QWidget* onlyWindowShown()
{
    QWidget* only = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!ordinary(window))
            continue;
        if (only)
            return nullptr;
        only = window;
    }
    return only;
}

} // namespace

void followActiveWindows()
{
    if (!activeWindows)
        activeWindows = new ActiveWindows(QCoreApplication::instance());
}

QWidget* messageBoxOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // Just after the window went to the tray Qt may still call it active; a box from the
    // tray's menu then stands alone.
    if (QWidget* active = QApplication::activeWindow(); active && ordinary(active))
        return active;
    if (QWidget* latest = activeWindows ? activeWindows->latestShown() : nullptr)
        return latest;
    return onlyWindowShown();
}

int execMessageBox(std::unique_ptr<QMessageBox>& box)
{
    const QPointer<QMessageBox> alive(box.get());
    const int answer = box->exec();
    if (!alive) {
        (void)box.release();
        return QMessageBox::NoButton;
    }
    return answer;
}
