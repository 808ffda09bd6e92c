#pragma once

#include <QByteArray>
#include <QString>

// The pictures, icons and the sound the program carries, found by kind and number:
//   Gif     132-135, 152 (status button), 144 (payment seal), 172 (about logo)
//   Bitmap  142, 146-150, 159, 160 (13 x 12 row status squares), 145 (viewer close button)
//   Icon    150 (program), 155-157, 168, 169 (tray states); 16, 32 and 48 pixels in each file
//   Wave    153 (new message)
// They are Qt resources of the library pelmix_resources, registered in every program that links it:
// ":/gif/<id>.gif", ":/bmp/<id>.bmp", ":/icon/<id>.ico", ":/wave/<id>.wav". Every picture and
// icon also comes twice as large, for screens with two device pixels to the unit, as
// ":/gif/<id>@2x.gif" and the like.
enum class ResourceKind { Gif, Bitmap, Icon, Wave };

// ":/gif/132.gif" and the like, ":/gif/132@2x.gif" for scale 2; empty when the program carries
// no such resource.
QString resourcePath(ResourceKind kind, int id, int scale = 1);

// The resource's bytes; empty when there is none.
QByteArray resourceBytes(ResourceKind kind, int id, int scale = 1);
