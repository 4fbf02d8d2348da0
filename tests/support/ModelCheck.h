#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QAbstractItemModelTester;
class QWidget;

// Watches item models for as long as it lives. Qt's model tester checks every answer a
// model gives and every change it announces, and whatever it finds fails the running test.
// Beside it, the rows a model's announcements add up to are kept and compared with the rows
// it holds whenever it speaks, so rows that come or go without a word are caught as well,
// which the tester alone does not see.
class ModelChecks {
public:
    ModelChecks();
    ~ModelChecks();
    ModelChecks(const ModelChecks&) = delete;
    ModelChecks& operator=(const ModelChecks&) = delete;

    // name shows in the failures.
    void watch(QAbstractItemModel* model, const QString& name);
    // The model of every report list in window and in the windows it holds.
    void watchLists(const QWidget& window);

private:
    struct Watched;
    std::vector<std::unique_ptr<Watched>> m_watched;
};
