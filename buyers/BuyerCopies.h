#pragma once

#include "buyers/CADDYuMiao.h"
#include "buyers/CYuLanYuMiao.h"

class LoadHandOver;

// The data objects of the buyer pool's windows, and which loaded collections each of them
// receives.
struct BuyerCopies {
    YuLanYuMiaoPageData yuLan;
    YuMiaoDialogData yuMiao;

    void registerWith(LoadHandOver& handOver);
};
