#pragma once

// Internal: decoding and encoding the client's message buffers.

#include "firebird/FbApi.h"
#include "firebird/TFbValue.h"

#include <vector>

namespace orv::fb::detail {

std::vector<TFbColumn> DescribeColumns(Firebird::IMessageMetadata* meta);

struct TFieldLayout {
    unsigned type; // SQL_xxx without the nullable bit
    unsigned offset;
    unsigned nullOffset;
    unsigned length;
    int scale;
    int subType;
    unsigned charset;
};
std::vector<TFieldLayout> LayoutOf(Firebird::IMessageMetadata* meta);

TFbValue DecodeValue(const TFieldLayout& field, const unsigned char* buffer,
                     Firebird::IAttachment* attachment, Firebird::ITransaction* transaction);
// As DecodeValue, reusing the storage of the value it replaces.
void DecodeValueInto(const TFieldLayout& field, const unsigned char* buffer,
                     Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                     TFbValue& value);

std::string ReadBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                     const ISC_QUAD& id);
ISC_QUAD WriteBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                   const std::string& bytes);

} // namespace orv::fb::detail
