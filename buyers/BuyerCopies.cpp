#include "buyers/BuyerCopies.h"

void BuyerCopies::registerWith(LoadHandOver& handOver)
{
    yuMiao.registerWith(handOver);
}
