#pragma once

#include "IdChoice.h"
#include "Records.h"

// The entries of the shop and item drop-down lists, in collection order.
QList<IdChoice::Entry> shopEntries(const DianPuList& shops);
QList<IdChoice::Entry> itemEntries(const HuoHaoList& items, qint32 shopId);
