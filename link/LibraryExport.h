#pragma once
// Marks the few symbols that libSupplyLinkProj.so exports; everything else is hidden.
#define SUPPLYLINK_EXPORT __attribute__((visibility("default")))
