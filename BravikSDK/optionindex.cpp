/*
 * Walks the open device's SANE option descriptors once and keeps them in SANE order, mapping each
 * non-empty name to the number of its first occurrence. Lookups by name or number then answer from
 * these two tables without asking the backend again. The stored pointers come from the backend, so
 * load must run again when options are reloaded. ownerOf finds the descriptor a constraint belongs
 * to by comparing pointers.
 */
#include "optionindex.h"

#include <QLoggingCategory>

#include <cstring>

namespace {
Q_LOGGING_CATEGORY(lcOptions, "braviksdk.options")

// SANE numbers its options from 1 on and returns no descriptor past the last
// one; the bound only keeps a broken backend from holding us in the walk.
constexpr SANE_Int kMaxOptions = 4096;

// Returns the union member that matches the constraint type as one pointer, so ownerOf can compare
// it; a descriptor without a constraint gives null.
const void* constraintOf(const SANE_Option_Descriptor* descriptor)
{
    switch (descriptor->constraint_type) {
    case SANE_CONSTRAINT_RANGE:
        return descriptor->constraint.range;
    case SANE_CONSTRAINT_WORD_LIST:
        return descriptor->constraint.word_list;
    case SANE_CONSTRAINT_STRING_LIST:
        return descriptor->constraint.string_list;
    default:
        return nullptr;
    }
}
} // namespace

void OptionIndex::load(SANE_Handle handle)
{
    // Clearing first means a null handle, or a device with no descriptors, leaves an empty index
    // rather than the previous device's.
    clear();
    if (!handle) {
        return;
    }
    for (SANE_Int n = 1; n < kMaxOptions; ++n) {
        const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(handle, n);
        if (!descriptor) {
            break;
        }
        m_descriptors.push_back(descriptor);
        // The first of two options of one name is the one a front end sets.
        if (descriptor->name && *descriptor->name) {
            // emplace keeps an existing key, so a later option of the same name never replaces the
            // first one's number.
            m_numbers.emplace(descriptor->name, n);
        }
    }
    qCDebug(lcOptions) << "device has" << m_descriptors.size() << "options";
}

void OptionIndex::clear()
{
    m_descriptors.clear();
    m_numbers.clear();
}

SANE_Int OptionIndex::numberOf(const char* name) const
{
    if (!name) {
        return 0;
    }
    const auto it = m_numbers.find(name);
    return it == m_numbers.end() ? 0 : it->second;
}

const SANE_Option_Descriptor* OptionIndex::descriptorOf(SANE_Int nOption) const
{
    // Option k sits at index k - 1. For example, with 5 options, 5 gives m_descriptors[4], while
    // 0, negatives and 6 give null.
    if (nOption < 1 || static_cast<size_t>(nOption) > m_descriptors.size()) {
        return nullptr;
    }
    return m_descriptors[static_cast<size_t>(nOption - 1)];
}

bool OptionIndex::hasSourceOption() const
{
    return numberOf("source") > 0 || numberOf("ScanMode") > 0;
}

const SANE_Option_Descriptor* OptionIndex::ownerOf(const void* constraint, SANE_Constraint_Type type) const
{
    for (const SANE_Option_Descriptor* descriptor : m_descriptors) {
        if (descriptor->constraint_type == type && constraintOf(descriptor) == constraint) {
            return descriptor;
        }
    }
    qCWarning(lcOptions) << "no capability of the open device owns the data" << constraint;
    return nullptr;
}

bool OptionIndex::isSourceOptionName(const char* name)
{
    return name && (std::strcmp(name, "source") == 0 || std::strcmp(name, "ScanMode") == 0);
}
