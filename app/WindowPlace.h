#pragma once

#include <QSize>
#include <QString>

class QWidget;

// Where the main window opens and how large: where the operator left it at the last start,
// maximised or not (section [MainWindow] of the program's settings file), else at the
// default size in the middle of the screen. A place on a screen that is no longer there,
// or a size the screen cannot hold, counts as none.
class WindowPlace {
public:
    explicit WindowPlace(QString settingsPath);

    // Sizes and places window before it is first shown.
    void restore(QWidget& window, QSize defaultSize) const;
    // Notes window's place and size, without extraWidth (what an open side panel added). Of
    // a maximised window only that it is maximised: its size before stays the one noted.
    void save(const QWidget& window, int extraWidth) const;

private:
    QString m_settingsPath;
};
