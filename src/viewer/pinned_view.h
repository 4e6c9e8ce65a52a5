#pragma once

#include <qcustomplot.h>

// How a view pinned to the data's end (the whole history, the newest recording, the latest
// span) follows that end: in steps of one pixel column. The view reaches up to one pixel past
// the end; while followed rows move the end within that pixel, the view stays as it is. Moved a
// second at a time instead, a long view would be rescaled, and painted again, with every row.
//
// `shown`: the view now. `wanted`: what the pin asks for, ending at the data's end.
// `keep_width`: the view slides on at its width (the latest span) rather than grows (the whole
// history, the newest recording).
QCPRange follow_data_end(const QCPRange& shown, const QCPRange& wanted, int columns,
                         bool keep_width);
