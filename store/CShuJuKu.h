#pragma once

#include "DatabaseConnection.h"
#include "Records.h"

// The logged-in account's id: the owner value SortId of every row this client reads or
// writes. Written once by the login before any background thread starts.
inline qint32 g_nSortId = 0;

// The program's only road to the database. One object is one connection, opened when it
// is made and closed when it goes, used on the thread that made it; every SQL operation
// of the program is a member of it.
class CShuJuKu {
public:
    CShuJuKu();
    explicit CShuJuKu(const ConnectionSettings& settings);
    CShuJuKu(const CShuJuKu&) = delete;
    CShuJuKu& operator=(const CShuJuKu&) = delete;

    bool IsOpen() const { return m_connection.isOpen(); }
    DatabaseConnection& connection() { return m_connection; }

    // What the loaders fill; a shop's position in arrDianPu is its shop position.
    YuTangList arrYuTang;
    DianPuList arrDianPu;
    HuoHaoList arrHuoHao;
    RenWuLists arrRenWu;
    GuanJianZiList arrGuanJianZi;
    WeiXinList arrWeiXin;
    FenZuList arrFenZu;
    DuanYuList arrDuanYu;

    // What the account, version and announcement queries fill.
    FixedText<50> szAccountName;
    FixedText<50> szLatestVersion;
    FixedText<300> szDownloadUrl;
    FixedText<500> szNotice;

private:
    DatabaseConnection m_connection;
};
