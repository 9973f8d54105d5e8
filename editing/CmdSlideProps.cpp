/*
 * Holds the one shared record of slide options, created on first use.
 */
#include "editing/CmdSlideProps.h"

CCmdSlideProps& CCmdSlideProps::Shared()
{
    static CCmdSlideProps props;
    return props;
}
