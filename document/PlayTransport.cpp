// The transport and services of a program without an engine.
#include "document/DocServices.h"

IPlayTransport& IPlayTransport::None()
{
    static IPlayTransport none;
    return none;
}

CDocServices& CDocServices::None()
{
    static CDocServices none(IPlayTransport::None());
    return none;
}
