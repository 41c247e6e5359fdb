#include "Pellucor/model/VQMediaHistoryDataSource.h"

// The one home of the type information, so that casts across the framework's boundary find one type.
VQMediaHistoryDataSource::~VQMediaHistoryDataSource() = default;
