// A settings file as Python's configparser reads it (an outside reader of the INI files the
// program writes): one "section/key=value" a line, in file order.
#pragma once

#include <cstdio>
#include <string>

inline std::string ConfigParserDump(const std::string& path)
{
    const std::string cmd = "python3 -c \"import configparser,sys\n"
                            "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
                            "c.optionxform=str\nc.read(sys.argv[1])\n"
                            "[print(s+'/'+k+'='+v) for s in c.sections() for k,v in c[s].items()]\" '" +
                            path + "'";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}
