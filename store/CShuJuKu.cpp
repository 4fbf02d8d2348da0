#include "CShuJuKu.h"

CShuJuKu::CShuJuKu()
    : CShuJuKu(ConnectionSettings::current())
{
}

CShuJuKu::CShuJuKu(const ConnectionSettings& settings)
    : m_connection(settings)
{
}
