#!/usr/bin/env python3
# Frees the slots of JACK's server registry held by servers that died without unregistering, as
# tests/support/JackRegistry.h does for the test programs: JACK keeps eight slots and reclaims a
# dead server's slot only when a server of the same name starts, so the end-to-end runs' private
# servers (names of their own) would otherwise run out of slots after a few killed ones.
import ctypes, mmap, os, struct

PATH = '/dev/shm/jack-shm-registry'
MAGIC = 0x4A41434B
SEM_KEY = 0x282929
SERVERS, HEADER_LEN, NAME_LEN = 8, 24, 260


class SemBuf(ctypes.Structure):
    _fields_ = [('num', ctypes.c_ushort), ('op', ctypes.c_short), ('flg', ctypes.c_short)]


def reclaim():
    need = HEADER_LEN + SERVERS * (4 + NAME_LEN)
    try:
        fd = os.open(PATH, os.O_RDWR)
    except OSError:
        return 0
    try:
        if os.fstat(fd).st_size < need:
            return 0
        m = mmap.mmap(fd, need)
    finally:
        os.close(fd)
    freed = 0
    magic, _, _, _, _, hdr_len, _ = struct.unpack_from('<IHHiiii', m, 0)
    # Another layout (another JACK) is left alone.
    if magic == MAGIC and hdr_len == need:
        libc = ctypes.CDLL(None, use_errno=True)
        sem = libc.semget(SEM_KEY, 1, 0)
        SEM_UNDO = 0x1000
        locked = sem >= 0 and libc.semop(sem, ctypes.byref(SemBuf(0, -1, SEM_UNDO)), 1) == 0
        try:
            for i in range(SERVERS):
                at = HEADER_LEN + i * (4 + NAME_LEN)
                (pid,) = struct.unpack_from('<i', m, at)
                if pid <= 0:
                    continue
                try:
                    os.kill(pid, 0)
                except ProcessLookupError:
                    m[at:at + 4 + NAME_LEN] = bytes(4 + NAME_LEN)
                    freed += 1
                except PermissionError:
                    pass
        finally:
            if locked:
                libc.semop(sem, ctypes.byref(SemBuf(0, 1, SEM_UNDO)), 1)
    m.close()
    return freed


if __name__ == '__main__':
    print(reclaim())
