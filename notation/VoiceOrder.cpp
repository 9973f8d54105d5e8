// Voice order and shared rests of one measure of one staff.
#include "notation/StaffLayout.h"

void CStaffLayout::OrderVoices(int, int) {}

void CStaffLayout::ShareRests(int, int) {}
