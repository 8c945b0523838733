#include "geometry/ProjLibrary.h"

#include <dlfcn.h>

#ifndef ROVADEL_PROJ_LIBRARY
#error "ROVADEL_PROJ_LIBRARY names the PROJ library to load (its soname)"
#endif

namespace rovadel::host::detail
{
namespace
{
struct ProjState
{
    std::recursive_mutex mutex;
    int depth = 0;                 // sessions open on the thread that holds the mutex
    const ProjApi* api = nullptr;  // once loaded, for the life of the process
    PJ_CONTEXT* context = nullptr; // never destroyed: objects made in it may outlive statics
    std::string message;           // PROJ's last log message in the outermost session
    // The context that opens no database, made on first use and never destroyed either.
    PJ_CONTEXT* withoutDatabase = nullptr;
};

// Never destroyed, for the same reason as the context.
ProjState& State()
{
    static ProjState* state = new ProjState();
    return *state;
}

extern "C" void KeepProjMessage(void* data, int level, const char* message)
{
    if (level <= PJ_LOG_ERROR && message != nullptr)
        static_cast<ProjState*>(data)->message = message;
}

// The library and its functions; throws when either is missing. Called under the mutex.
const ProjApi* LoadApi()
{
    void* library = ::dlopen(ROVADEL_PROJ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* why = ::dlerror();
        throw ProjUnavailable(std::string("PROJ cannot be loaded (" ROVADEL_PROJ_LIBRARY "): ") +
                              (why != nullptr ? why : "unknown failure"));
    }
    auto api = std::make_unique<ProjApi>();
#define ROVADEL_PROJ_RESOLVE(name)                                                                 \
    api->name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));                      \
    if (api->name == nullptr)                                                                      \
        throw ProjUnavailable("PROJ (" ROVADEL_PROJ_LIBRARY ") lacks " #name);
    ROVADEL_PROJ_FUNCTIONS(ROVADEL_PROJ_RESOLVE)
#undef ROVADEL_PROJ_RESOLVE
    // The library stays loaded for the process.
    return api.release();
}

// A context with the network off and PROJ's log kept; throws when PROJ cannot make one.
PJ_CONTEXT* NewContext(ProjState& state)
{
    PJ_CONTEXT* context = state.api->proj_context_create();
    if (context == nullptr)
        throw ProjUnavailable("PROJ cannot make a context");
    state.api->proj_context_set_enable_network(context, 0);
    state.api->proj_log_func(context, &state, KeepProjMessage);
    return context;
}
} // namespace

ProjSession::ProjSession() : m_lock(State().mutex)
{
    ProjState& state = State();
    if (state.api == nullptr)
        state.api = LoadApi();
    if (state.context == nullptr)
        state.context = NewContext(state);
    m_api = state.api;
    m_context = state.context;
    if (state.depth++ == 0)
        state.message.clear();
}

ProjSession::~ProjSession() { --State().depth; }

PJ_CONTEXT* ProjSession::ContextWithoutDatabase()
{
    ProjState& state = State();
    if (state.withoutDatabase == nullptr)
    {
        PJ_CONTEXT* context = NewContext(state);
        // Its database is opened through a file system SQLite does not have, so the open fails
        // (PROJ notes that in its debug log only) and PROJ goes on without one.
        m_api->proj_context_set_sqlite3_vfs_name(context, "rovadel-no-database");
        state.withoutDatabase = context;
    }
    return state.withoutDatabase;
}

std::string ProjSession::LastMessage() const { return State().message; }

void ProjDeleter::operator()(PJ* object) const noexcept
{
    if (object == nullptr)
        return;
    try
    {
        ProjSession proj;
        proj->proj_destroy(object);
    }
    catch (...)
    {
        // An object exists only once the library is loaded: nothing to do without it.
    }
}
} // namespace rovadel::host::detail
