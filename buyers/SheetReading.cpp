#include "buyers/SheetReading.h"

SheetReading::SheetReading(QObject* parent)
    : QObject(parent)
    , m_worker(std::make_unique<QObject>())
{
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

SheetReading::~SheetReading()
{
    m_thread.quit();
    m_thread.wait();
    m_worker.reset();
}

void SheetReading::request(const QString& path, const QString& sheet)
{
    const int number = ++m_latest;
    // This outlives the worker's every job: the destructor joins the thread first, and an
    // answer still queued for this goes with it.
    QMetaObject::invokeMethod(
        m_worker.get(),
        [this, path, sheet, number] {
            SheetFile::Read read = SheetFile::read(path, sheet);
            QMetaObject::invokeMethod(
                this,
                [this, number, read = std::move(read)] {
                    if (number != m_latest)
                        return;
                    m_answered = number;
                    emit finished(read);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
