// The toolbar buttons' pictures (16x15) by command id.
#pragma once

class QIcon;

// A null icon when the command has no picture.
QIcon ToolPicture(int id);
