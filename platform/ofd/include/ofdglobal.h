/*
 * Exported classes get default visibility only when OFDCPP_BUILDING is defined.
 */
#pragma once

#if defined(OFDCPP_BUILDING)
#define OFDCPP_EXPORT __attribute__((visibility("default")))
#else
#define OFDCPP_EXPORT
#endif
