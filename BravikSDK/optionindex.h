#pragma once

#include <sane/sane.h>

#include <map>
#include <string>
#include <vector>

// The option descriptors of the open device, walked once when the device
// opens, when the caller counts the capabilities and when a set asks for the
// options to be reloaded: capability k is descriptors()[k], SANE option k + 1.
class OptionIndex
{
public:
    void load(SANE_Handle handle);
    void clear();

    const std::vector<const SANE_Option_Descriptor*>& descriptors() const { return m_descriptors; }
    // The SANE option number of the named option, 0 when the device has none.
    SANE_Int numberOf(const char* name) const;
    const SANE_Option_Descriptor* descriptorOf(SANE_Int nOption) const;
    // The device has an option that chooses between flatbed and feeder.
    bool hasSourceOption() const;
    // The descriptor whose constraint is `constraint`; null for data no
    // descriptor of the device owns.
    const SANE_Option_Descriptor* ownerOf(const void* constraint, SANE_Constraint_Type type) const;

    static bool isSourceOptionName(const char* name);

private:
    std::vector<const SANE_Option_Descriptor*> m_descriptors;
    std::map<std::string, SANE_Int> m_numbers;
};
