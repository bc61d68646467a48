#pragma once

// The order state the screens follow: the order list, one order's details (followed while
// unpaid), the actions on an existing order (cancel, check out) and the placing of a new one.

#include "panel/order/order_detail_notifier.h"

#include <chrono>

class AppContainer;

// Registers "orderList", "orderDetail" (keyed by trade number, lingering `detailLinger`),
// "order" and "orderPackage".
void registerOrderHolders(AppContainer &container, std::chrono::milliseconds detailLinger = std::chrono::seconds(20),
                          std::chrono::milliseconds refetch = OrderDetailNotifier::kRefetch);
