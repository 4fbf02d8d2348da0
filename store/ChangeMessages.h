#pragma once

#include "platform/MessageTarget.h"
#include "store/Records.h"

#include <QString>

// The numbered messages that announce every change of a row to the windows that hold
// copies of it. The numbers are fixed; the first parameter is the address of the record
// as it was (or as re-read after an insert), the second, for updates, the address of the
// new values or the new name.
enum ChangeMessageId : int {
    WM_YUTANG_ADD = WM_USER + 3,
    WM_YUTANG_UPDATE = WM_USER + 4,
    WM_YUTANG_DELETE = WM_USER + 5,
    WM_WEIXIN_ADD = WM_USER + 6,
    WM_WEIXIN_UPDATE = WM_USER + 7,
    WM_WEIXIN_DELETE = WM_USER + 8,
    WM_DIANPU_ADD = WM_USER + 9,
    WM_DIANPU_UPDATE = WM_USER + 10,
    WM_DIANPU_DELETE = WM_USER + 11,
    WM_HUOHAO_ADD = WM_USER + 12,
    WM_HUOHAO_UPDATE = WM_USER + 13,
    WM_HUOHAO_DELETE = WM_USER + 14,
    WM_GUANJIANZI_ADD = WM_USER + 15,
    WM_GUANJIANZI_UPDATE = WM_USER + 16,
    WM_GUANJIANZI_DELETE = WM_USER + 17,
    WM_RENWU_ADD = WM_USER + 18,
    WM_RENWU_UPDATE = WM_USER + 19,
    WM_RENWU_DELETE = WM_USER + 20,
    WM_FENZU_ADD = WM_USER + 21,
    WM_FENZU_UPDATE = WM_USER + 22, // reserved: forwarded, never sent
    WM_FENZU_DELETE = WM_USER + 23,
    WM_DUANYU_ADD = WM_USER + 24,
    WM_DUANYU_UPDATE = WM_USER + 25, // reserved: forwarded, never sent
    WM_DUANYU_DELETE = WM_USER + 26,
    WM_NEW_NOTICE = WM_USER + 27,
    WM_TRAY_NOTIFY = WM_USER + 28,
};

// The parameter that carries the address of a record or a text.
template <typename T>
quintptr messageParam(const T& value)
{
    return reinterpret_cast<quintptr>(&value);
}

// A window that keeps copies of records. It is handed each change message as typed
// records; the address parameters are turned back into records here and nowhere else.
// Every handler does nothing unless the window overrides it.
class ChangeReceiver : public MessageTarget {
public:
    qintptr handleMessage(int id, quintptr first, quintptr second) final;

protected:
    virtual void onYuTangAdded(const CYuTang&) {}
    virtual void onYuTangUpdated(const CYuTang& /*old*/, const CYuTang& /*now*/) {}
    virtual void onYuTangDeleted(const CYuTang&) {}
    virtual void onWeiXinAdded(const CGuiShuWeiXin&) {}
    virtual void onWeiXinUpdated(const CGuiShuWeiXin& /*old*/, const CGuiShuWeiXin& /*now*/) {}
    virtual void onWeiXinDeleted(const CGuiShuWeiXin&) {}
    virtual void onDianPuAdded(const CDianPu&) {}
    virtual void onDianPuUpdated(const CDianPu& /*old*/, const QString& /*newName*/) {}
    virtual void onDianPuDeleted(const CDianPu&) {}
    virtual void onHuoHaoAdded(const CHuoHao&) {}
    virtual void onHuoHaoUpdated(const CHuoHao& /*old*/, const CHuoHao& /*now*/) {}
    virtual void onHuoHaoDeleted(const CHuoHao&) {}
    virtual void onGuanJianZiAdded(const CGuanJianZi&) {}
    virtual void onGuanJianZiUpdated(const CGuanJianZi& /*old*/, const QString& /*newKeyword*/) {}
    virtual void onGuanJianZiDeleted(const CGuanJianZi&) {}
    virtual void onRenWuAdded(const CRenWu&) {}
    virtual void onRenWuUpdated(const CRenWu& /*old*/, const CRenWu& /*now*/) {}
    virtual void onRenWuDeleted(const CRenWu&) {}
    virtual void onFenZuAdded(const CFenZu&) {}
    virtual void onFenZuDeleted(const CFenZu&) {}
    virtual void onDuanYuAdded(const CDuanYu&) {}
    virtual void onDuanYuDeleted(const CDuanYu&) {}
    virtual void onNewNotice(const QString&) {}
};
