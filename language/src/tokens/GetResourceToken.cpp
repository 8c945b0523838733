/*
 * Goes from a key to the id the definition holds for it, and from that id to the factory's token.
 */
#include "tokens/GetResourceToken.h"

#include "config/CDirConfigTokenI.h"
#include "language/CLngTokenFactoryI.h"

#include <stdexcept>

bool GetResourceToken(std::uint32_t key,
                      const CMyUnkPtr<CDirConfigTokenI>& definition,
                      CLngTokenFactoryI& factory,
                      CMyUnkPtr<CLngTokenI>& token)
{
    const char16_t* id = nullptr;
    if (!definition || definition->GetResource(key, id) == 0 || id == nullptr)
        return false;
    // Asked before GetToken so that an absent string returns false, leaving the exception for one
    // that exists but yields no token.
    if (!factory.HasToken(id))
        return false;
    if (!factory.GetToken(id, token))
        throw std::runtime_error("Not implemented");
    return true;
}
