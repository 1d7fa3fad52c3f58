// The names of the sample values (database columns, CLI fields) and the text form of a
// sample's raw values in the database.
#pragma once

#include <string>
#include <vector>

#include "history/HistoryRecords.h"

// The column and field name of a value: "temperature", "life", "host_bytes_written", ...
const char* MeasureName(Measure measure);
inline const char* MeasureName(size_t index) { return MeasureName(static_cast<Measure>(index)); }

// "C5=0;09=1234": the raw values in the order given. Names are the program's own (hex IDs,
// health-log field names) and never hold '=' or ';'.
std::string RawFieldsText(const std::vector<RawField>& fields);
// The fields of such a text; a part that is not "name=decimal" is left out.
std::vector<RawField> ParseRawFields(const std::string& text);
