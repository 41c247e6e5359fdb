#include "Pellucor/model/VQDocumentsMostRecentDataSource.h"

// The one home of the type information, so that casts across the framework's boundary find one type.
VQDocumentsMostRecentDataSource::~VQDocumentsMostRecentDataSource() = default;
