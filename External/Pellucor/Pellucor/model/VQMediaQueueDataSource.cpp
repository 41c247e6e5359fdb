#include "Pellucor/model/VQMediaQueueDataSource.h"

// The one home of the type information, so that casts across the framework's boundary find one type.
VQMediaQueueDataSource::~VQMediaQueueDataSource() = default;
