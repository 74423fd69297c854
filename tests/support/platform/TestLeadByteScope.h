#pragma once
// Makes one byte a lead byte of double-byte characters while it lives.
#include <cstdint>

#include "platform/OSCodePage.h"

class TestLeadByteScope {
public:
    explicit TestLeadByteScope(uint8_t lead)
    {
        table_[lead] = 1;
        OSSetLeadByteTable(table_);
    }
    ~TestLeadByteScope() { OSSetLeadByteTable(nullptr); }
    TestLeadByteScope(const TestLeadByteScope&) = delete;
    TestLeadByteScope& operator=(const TestLeadByteScope&) = delete;

private:
    uint8_t table_[256] = {};
};
