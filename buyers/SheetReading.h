#pragma once

#include "buyers/SheetFile.h"

#include <QObject>
#include <QThread>
#include <memory>

// Reads spreadsheet files on a thread of its own, so that a large or hostile file never
// holds up the window that asked. Requests are served one after another; only the answer
// to the latest request is given, by a queued signal on the asker's thread. The thread is
// stopped and joined when this goes.
class SheetReading : public QObject {
    Q_OBJECT

public:
    explicit SheetReading(QObject* parent = nullptr);
    ~SheetReading() override;

    // Asks for the rows of a file's sheet (SheetFile::read); an earlier answer not yet
    // given is dropped.
    void request(const QString& path, const QString& sheet);
    bool busy() const { return m_answered != m_latest; }

signals:
    void finished(const SheetFile::Read& read);

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_worker; // lives on m_thread
    int m_latest = 0;
    int m_answered = 0;
};
