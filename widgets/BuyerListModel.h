#pragma once

#include "store/Records.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

// A read-only list of buyers over a window's own buyer copy: a cell's text is made when
// the cell is drawn, so a list of a hundred thousand buyers costs nothing to fill. Which
// buyer a row shows, and the columns that need the buyers' codes or the row itself, are
// the list's own; the owner column names each buyer's WeChat account through an
// id-to-name table, so renaming or removing an account rewrites the column in one pass.
class BuyerListModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    virtual const CYuTang& buyerAt(int row) const = 0;
    // The text a cell shows; empty outside the columns.
    QString text(int row, int column) const;

    // A buyer shows the name of the first account with its owner id.
    void nameOwners(const WeiXinList& accounts);
    // An account got this name (a new account, or a new name); or it is gone, and the
    // buyers it owned show no owner.
    void nameOwner(qint32 weiXinId, const QString& name);
    void forgetOwner(qint32 weiXinId);

protected:
    // What a column shows: a text of the buyer record as it is, the owner's name, or a
    // text the list makes itself.
    enum class Shows { WangWang, WeiXin, Owner, Remark, Own };
    struct Column {
        QString title;
        Shows shows = Shows::Own;
    };

    BuyerListModel(QList<Column> columns, QObject* parent);

    virtual int buyerCount() const = 0;
    // The text of a column that shows Shows::Own.
    virtual QString ownText(int row, const CYuTang& buyer, int column) const = 0;

private:
    void ownerColumnChanged();

    QList<Column> m_columns;
    int m_ownerColumn = -1;
    QHash<qint32, QString> m_ownerNames;
};
