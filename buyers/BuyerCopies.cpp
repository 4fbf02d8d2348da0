/*
 * Passes one hand-over to both data objects, yuLan before yuMiao.
 */
#include "buyers/BuyerCopies.h"

void BuyerCopies::registerWith(LoadHandOver& handOver)
{
    yuLan.registerWith(handOver);
    yuMiao.registerWith(handOver);
}
