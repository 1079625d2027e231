// The tables and folders of the three levels for one library kind, as the
// short forms of the default functions take them from the location
// functions (a location that cannot be found stays an empty text).
#pragma once

struct CDefaultLocations {
    explicit CDefaultLocations(bool vm);

    char m_szProjectDefaultFile[260] = {};
    char m_szProjectFolder[260] = {};
    char m_szUserDefaultFile[260] = {};
    char m_szUserFolder[260] = {};
    char m_szSystemDefaultFile[260] = {};
    char m_szSystemFolder[260] = {};
};
