// The window icons of the tool, drawn by the program itself:
// - the tool's icon, the first picture of the start form's image list, which
//   every form takes when it loads;
// - the icon resources 1000 to 1019 (all but 1005), one per edition of the
//   suite, which the generic dialog takes (1000 + EditionNo);
// - the generic dialog's own icon, kept in edition 5.
#pragma once

#include <QIcon>
#include <QImage>

namespace qxd {

QIcon ToolIcon();
QIcon DialogIcon();

// Whether icon resource number exists (1000..1019 except 1005).
bool IconResourceExists(int number);
// The icon resource; RuntimeError 326 for a number without one.
QIcon IconResource(int number);

// The pictures at one size (16 and 32 are the sizes the icons carry).
QImage ToolIconImage(int size);
QImage IconResourceImage(int number, int size);

}  // namespace qxd
