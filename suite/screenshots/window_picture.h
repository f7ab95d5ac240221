// A picture of a shown form as a user sees it: its client area inside a plain
// window frame with the icon and caption in the title bar, sized as the form's
// outer geometry (Form::FrameMargins).
#pragma once

#include <QImage>

#include "forms/widgets/form.h"

namespace qxd {

QImage WindowPicture(Form& form);

}  // namespace qxd
