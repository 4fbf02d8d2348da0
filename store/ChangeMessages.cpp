#include "store/ChangeMessages.h"

namespace {

template <typename T>
const T& as(quintptr param)
{
    return *reinterpret_cast<const T*>(param);
}

} // namespace

qintptr ChangeReceiver::handleMessage(int id, quintptr first, quintptr second)
{
    switch (id) {
    case WM_YUTANG_ADD:
        onYuTangAdded(as<CYuTang>(first));
        break;
    case WM_YUTANG_UPDATE:
        onYuTangUpdated(as<CYuTang>(first), as<CYuTang>(second));
        break;
    case WM_YUTANG_DELETE:
        onYuTangDeleted(as<CYuTang>(first));
        break;
    case WM_WEIXIN_ADD:
        onWeiXinAdded(as<CGuiShuWeiXin>(first));
        break;
    case WM_WEIXIN_UPDATE:
        onWeiXinUpdated(as<CGuiShuWeiXin>(first), as<CGuiShuWeiXin>(second));
        break;
    case WM_WEIXIN_DELETE:
        onWeiXinDeleted(as<CGuiShuWeiXin>(first));
        break;
    case WM_DIANPU_ADD:
        onDianPuAdded(as<CDianPu>(first));
        break;
    case WM_DIANPU_UPDATE:
        onDianPuUpdated(as<CDianPu>(first), as<QString>(second));
        break;
    case WM_DIANPU_DELETE:
        onDianPuDeleted(as<CDianPu>(first));
        break;
    case WM_HUOHAO_ADD:
        onHuoHaoAdded(as<CHuoHao>(first));
        break;
    case WM_HUOHAO_UPDATE:
        onHuoHaoUpdated(as<CHuoHao>(first), as<CHuoHao>(second));
        break;
    case WM_HUOHAO_DELETE:
        onHuoHaoDeleted(as<CHuoHao>(first));
        break;
    case WM_GUANJIANZI_ADD:
        onGuanJianZiAdded(as<CGuanJianZi>(first));
        break;
    case WM_GUANJIANZI_UPDATE:
        onGuanJianZiUpdated(as<CGuanJianZi>(first), as<QString>(second));
        break;
    case WM_GUANJIANZI_DELETE:
        onGuanJianZiDeleted(as<CGuanJianZi>(first));
        break;
    case WM_RENWU_ADD:
        onRenWuAdded(as<CRenWu>(first));
        break;
    case WM_RENWU_UPDATE:
        onRenWuUpdated(as<CRenWu>(first), as<CRenWu>(second));
        break;
    case WM_RENWU_DELETE:
        onRenWuDeleted(as<CRenWu>(first));
        break;
    case WM_FENZU_ADD:
        onFenZuAdded(as<CFenZu>(first));
        break;
    case WM_FENZU_DELETE:
        onFenZuDeleted(as<CFenZu>(first));
        break;
    case WM_DUANYU_ADD:
        onDuanYuAdded(as<CDuanYu>(first));
        break;
    case WM_DUANYU_DELETE:
        onDuanYuDeleted(as<CDuanYu>(first));
        break;
    case WM_NEW_NOTICE:
        onNewNotice(as<QString>(first));
        break;
    default:
        break; // the reserved group and phrase updates carry nothing
    }
    return 0;
}
