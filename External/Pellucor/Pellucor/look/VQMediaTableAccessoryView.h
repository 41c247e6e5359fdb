#pragma once
#include "Platform/UI/ImageView.h"

/// The picture at the end of a library row (a disclosure mark), with its image and
/// highlighted image as any image view has them. Main thread.
class VQMediaTableAccessoryView : public platform::ImageView {
    QB_OBJECT(VQMediaTableAccessoryView)
public:
    using platform::ImageView::ImageView;
};
