// The pictures of --svg for a run over one file: each airport's picture
// drawn from the document on threads of their own (pictures/picture_thread.h).
#pragma once

#include "run/document_pictures.h"

namespace morvane {

MakePicturesFn SvgPictures();

}  // namespace morvane
