#pragma once

#include "store/ChangeMessages.h"

#include <QWidget>
#include <any>
#include <vector>

// Stands in for the main window: a top-level window captioned "Quorvane" that keeps a
// copy of what every change message carried, decoded the way every receiver decodes it.
class RecordingMainWindow final : public QWidget, public ChangeReceiver {
public:
    struct Entry {
        int message;
        std::any first;
        std::any second;
    };

    RecordingMainWindow();

    const std::vector<Entry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

    // The record a message carried first, as the type the test expects.
    template <typename T>
    T first(size_t i = 0) const
    {
        return std::any_cast<T>(m_entries.at(i).first);
    }
    template <typename T>
    T second(size_t i = 0) const
    {
        return std::any_cast<T>(m_entries.at(i).second);
    }

protected:
    void onYuTangAdded(const CYuTang& r) override { log(WM_YUTANG_ADD, r); }
    void onYuTangUpdated(const CYuTang& o, const CYuTang& n) override { log(WM_YUTANG_UPDATE, o, n); }
    void onYuTangDeleted(const CYuTang& r) override { log(WM_YUTANG_DELETE, r); }
    void onWeiXinAdded(const CGuiShuWeiXin& r) override { log(WM_WEIXIN_ADD, r); }
    void onWeiXinUpdated(const CGuiShuWeiXin& o, const CGuiShuWeiXin& n) override { log(WM_WEIXIN_UPDATE, o, n); }
    void onWeiXinDeleted(const CGuiShuWeiXin& r) override { log(WM_WEIXIN_DELETE, r); }
    void onDianPuAdded(const CDianPu& r) override { log(WM_DIANPU_ADD, r); }
    void onDianPuUpdated(const CDianPu& o, const QString& n) override { log(WM_DIANPU_UPDATE, o, n); }
    void onDianPuDeleted(const CDianPu& r) override { log(WM_DIANPU_DELETE, r); }
    void onHuoHaoAdded(const CHuoHao& r) override { log(WM_HUOHAO_ADD, r); }
    void onHuoHaoUpdated(const CHuoHao& o, const CHuoHao& n) override { log(WM_HUOHAO_UPDATE, o, n); }
    void onHuoHaoDeleted(const CHuoHao& r) override { log(WM_HUOHAO_DELETE, r); }
    void onGuanJianZiAdded(const CGuanJianZi& r) override { log(WM_GUANJIANZI_ADD, r); }
    void onGuanJianZiUpdated(const CGuanJianZi& o, const QString& n) override { log(WM_GUANJIANZI_UPDATE, o, n); }
    void onGuanJianZiDeleted(const CGuanJianZi& r) override { log(WM_GUANJIANZI_DELETE, r); }
    void onRenWuAdded(const CRenWu& r) override { log(WM_RENWU_ADD, r); }
    void onRenWuUpdated(const CRenWu& o, const CRenWu& n) override { log(WM_RENWU_UPDATE, o, n); }
    void onRenWuDeleted(const CRenWu& r) override { log(WM_RENWU_DELETE, r); }
    void onFenZuAdded(const CFenZu& r) override { log(WM_FENZU_ADD, r); }
    void onFenZuDeleted(const CFenZu& r) override { log(WM_FENZU_DELETE, r); }
    void onDuanYuAdded(const CDuanYu& r) override { log(WM_DUANYU_ADD, r); }
    void onDuanYuDeleted(const CDuanYu& r) override { log(WM_DUANYU_DELETE, r); }

private:
    template <typename A, typename B = int>
    void log(int message, const A& first, const B& second = 0)
    {
        m_entries.push_back({message, first, second});
    }

    std::vector<Entry> m_entries;
};
