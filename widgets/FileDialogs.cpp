#include "widgets/FileDialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

namespace FileDialogs {

namespace {

// Room for the places beside the list and, in the list, a long name, the size, the kind
// and the date.
constexpr QSize kSize{900, 560};

// Qt's translation names a folder among the chooser's own texts but not in the icon
// provider's, which fills the list's kind column: every folder would read "Folder" there.
class FolderKind final : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override
    {
        return info.isDir() && !info.isRoot() ? QFileDialog::tr("Folder") : QFileIconProvider::type(info);
    }
};

// Qt's own chooser gives the places beside the list ("计算机", the home folder) the width of a
// short name, and cuts the home folder's. They get the width of their longest name, up to a
// third of the chooser, and the operator may still widen them.
void showPlacesWhole(QFileDialog& dialog)
{
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (!places)
        return;
    const int names =
        places->sizeHintForColumn(0) + 2 * places->frameWidth() + places->fontMetrics().averageCharWidth();
    places->setMinimumWidth(std::min(names, dialog.width() / 3));
}

QString choose(QFileDialog::AcceptMode mode, QWidget* parent, const QString& title, const QString& start,
               const QString& filter)
{
    FolderKind kinds; // made before the dialog, so that it goes after it
    QFileDialog dialog(parent, title, start, filter);
    dialog.setIconProvider(&kinds);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::Detail);
    // Qt's own chooser leaves the date, its last column, narrower than a date: it takes the
    // room the window has to spare. A desktop's chooser has no such list.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        list->header()->setStretchLastSection(true);
    const QScreen* screen = parent ? parent->screen() : dialog.screen();
    dialog.resize(screen ? kSize.boundedTo(screen->availableSize()) : kSize);
    showPlacesWhole(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    return choose(QFileDialog::AcceptOpen, parent, title, folder, filter);
}

QString saveFile(QWidget* parent, const QString& title, const QString& proposed, const QString& filter)
{
    return choose(QFileDialog::AcceptSave, parent, title, proposed, filter);
}

} // namespace FileDialogs
