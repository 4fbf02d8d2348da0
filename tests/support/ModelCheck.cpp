/*
 * Turns faults in item models into test failures, in two ways. Each watched model gets a
 * QAbstractItemModelTester, whose warnings a message handler converts into failures. Beside it a
 * running count of top-level rows is kept from the model's signals and compared with rowCount()
 * around each change and once more when the ModelChecks is destroyed. The message handler is
 * global to the process, so it is counted and shared by all living ModelChecks.
 */
#include "tests/support/ModelCheck.h"

#include "widgets/ReportView.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

// The tester reports what it finds as warnings of this category; a failure in the test
// says more than a line on the console that nobody reads.
constexpr char kTesterCategory[] = "qt.modeltest";

QtMessageHandler g_previousHandler = nullptr;
int g_watchers = 0;

// Debug and info messages pass through even in the tester's category, and so does everything from
// other categories. The category may be null, so it is tested before the comparison.
void failOnTesterWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && context.category && qstrcmp(context.category, kTesterCategory) == 0)
        ADD_FAILURE() << message.toStdString();
    else
        g_previousHandler(type, context, message);
}

} // namespace

// One watched model. The signal handlers hold its raw address, so it lives on the heap and does
// not move when m_watched grows.
struct ModelChecks::Watched {
    QPointer<QAbstractItemModel> model;
    QPointer<QAbstractItemModelTester> tester;
    QString name;
    int announced = 0; // rows at the top, as inserts, removals, moves and resets told them

    // Reports once and starts again from what the model holds, so one silent change does
    // not fail every later comparison too.
    void compare(const char* when)
    {
        const int held = model->rowCount();
        if (held != announced) {
            ADD_FAILURE() << name.toStdString() << " holds " << held << " rows where its signals announced "
                          << announced << " (" << when << ")";
            // With 4 rows announced and 5 held, one failure is reported and counting goes on from
            // 5.
            announced = held;
        }
    }
};

ModelChecks::ModelChecks()
{
    // Only the first instance installs the handler. A second installation would save
    // failOnTesterWarnings as its own predecessor, and it would then call itself without end.
    if (g_watchers++ == 0)
        g_previousHandler = qInstallMessageHandler(failOnTesterWarnings);
}

ModelChecks::~ModelChecks()
{
    for (const std::unique_ptr<Watched>& watched : m_watched) {
        // The model may have been destroyed before the checks; then there is nothing left to
        // compare.
        if (watched->model)
            watched->compare("at the end of the test");
        // Deleting the tester cuts the connections that use it as context, before the Watched they
        // point to is freed. If the model has already taken the tester with it, the QPointer is
        // null and nothing happens.
        delete watched->tester;
    }
    if (--g_watchers == 0)
        qInstallMessageHandler(g_previousHandler);
}

void ModelChecks::watch(QAbstractItemModel* model, const QString& name)
{
    auto watched = std::make_unique<Watched>();
    Watched* w = watched.get();
    w->model = model;
    w->name = name;
    w->announced = model->rowCount();
    // The tester goes with the model, and with it every connection made here.
    w->tester = new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Warning, model);
    QObject* context = w->tester;
    // Only rows without a parent are counted; children of other rows are left to the tester.
    const auto top = [](const QModelIndex& parent) { return !parent.isValid(); };
    // Comparing before a change too catches rows that came or went earlier without a signal, and
    // keeps them from being blamed on this change.
    const auto compareBefore = [w, top](const char* when) {
        return [w, top, when](const QModelIndex& parent) {
            if (top(parent))
                w->compare(when);
        };
    };
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, context, compareBefore("before rows came"));
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, context, compareBefore("before rows went"));
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, context, compareBefore("before rows moved"));
    QObject::connect(model, &QAbstractItemModel::rowsInserted, context,
                     [w, top](const QModelIndex& parent, int first, int last) {
                         if (top(parent)) {
                             // Both ends are included: rows 3 to 5 add 3.
                             w->announced += last - first + 1;
                             w->compare("after rows came");
                         }
                     });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, context,
                     [w, top](const QModelIndex& parent, int first, int last) {
                         if (top(parent)) {
                             w->announced -= last - first + 1;
                             w->compare("after rows went");
                         }
                     });
    QObject::connect(model, &QAbstractItemModel::rowsMoved, context,
                     [w, top](const QModelIndex& from, int first, int last, const QModelIndex& to) {
                         // A move within the top level subtracts and adds the same number. Only a
                         // move into or out of another parent changes the count.
                         if (top(from))
                             w->announced -= last - first + 1;
                         if (top(to))
                             w->announced += last - first + 1;
                         w->compare("after rows moved");
                     });
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, context,
                     [w] { w->compare("before the model was reset"); });
    // A reset does not say how many rows there are, so the count is taken afresh from the model.
    QObject::connect(model, &QAbstractItemModel::modelReset, context, [w] { w->announced = w->model->rowCount(); });
    // Changed cells and layouts must leave the number of rows alone, so here the count is only
    // compared.
    QObject::connect(model, &QAbstractItemModel::dataChanged, context, [w] { w->compare("when cells changed"); });
    QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, context,
                     [w] { w->compare("before the layout changed"); });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, context,
                     [w] { w->compare("after the layout changed"); });
    m_watched.push_back(std::move(watched));
}

void ModelChecks::watchLists(const QWidget& window)
{
    // Finds lists at any depth below the window. Each needs its model already set, since watch
    // reads its row count at once, and a model set later is not watched.
    for (ReportView* list : window.findChildren<ReportView*>()) {
        watch(list->model(), QStringLiteral("the model of list %1 in %2")
                                 .arg(list->objectName(), QString::fromLatin1(window.metaObject()->className())));
    }
}
