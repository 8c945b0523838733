#pragma once

// PROJ's C interface, loaded on first use: a process that never needs a spatial reference (`rovadel
// help`) does not pay for loading libproj and the libraries it pulls in. The host keeps one PROJ
// context for the process, made on first use; its database opens once, on the first lookup. A
// context is not thread-safe: every use of it, and of the objects made in it, holds a session.
//
//   ProjSession proj;                                   // throws ProjUnavailable
//   ProjPtr crs(proj->proj_create_from_database(proj.Context(), "EPSG", "4326", ...));
//   if (!crs) ... proj.LastMessage() ...

#include <memory>
#include <mutex>
#include <proj.h>
#include <stdexcept>
#include <string>

namespace rovadel::host::detail
{
// The functions the host calls, as pointers into the loaded library.
#define ROVADEL_PROJ_FUNCTIONS(X)                                                                  \
    X(proj_context_create)                                                                         \
    X(proj_context_set_enable_network)                                                             \
    X(proj_context_set_sqlite3_vfs_name)                                                           \
    X(proj_log_func)                                                                               \
    X(proj_destroy)                                                                                \
    X(proj_create)                                                                                 \
    X(proj_create_from_wkt)                                                                        \
    X(proj_create_from_database)                                                                   \
    X(proj_is_crs)                                                                                 \
    X(proj_is_deprecated)                                                                          \
    X(proj_get_non_deprecated)                                                                     \
    X(proj_list_get_count)                                                                         \
    X(proj_list_get)                                                                               \
    X(proj_list_destroy)                                                                           \
    X(proj_string_list_destroy)                                                                    \
    X(proj_get_type)                                                                               \
    X(proj_get_name)                                                                               \
    X(proj_get_id_auth_name)                                                                       \
    X(proj_get_id_code)                                                                            \
    X(proj_get_source_crs)                                                                         \
    X(proj_crs_get_sub_crs)                                                                        \
    X(proj_crs_get_geodetic_crs)                                                                   \
    X(proj_crs_get_coordinate_system)                                                              \
    X(proj_cs_get_type)                                                                            \
    X(proj_cs_get_axis_count)                                                                      \
    X(proj_cs_get_axis_info)                                                                       \
    X(proj_get_prime_meridian)                                                                     \
    X(proj_prime_meridian_get_parameters)                                                          \
    X(proj_as_wkt)                                                                                 \
    X(proj_is_equivalent_to_with_ctx)                                                              \
    X(proj_create_crs_to_crs_from_pj)                                                              \
    X(proj_trans_generic)

struct ProjApi
{
#define ROVADEL_PROJ_POINTER(name) decltype(&::name) name = nullptr;
    ROVADEL_PROJ_FUNCTIONS(ROVADEL_PROJ_POINTER)
#undef ROVADEL_PROJ_POINTER
};

// libproj cannot be loaded, or lacks a function the host calls.
class ProjUnavailable : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Exclusive use of the process's context while it lives (sessions nest on one thread). Network
// access is off; PROJ's own log is kept for LastMessage rather than printed, and forgotten when
// the outermost session starts.
class ProjSession
{
  public:
    // Throws ProjUnavailable when the library cannot be loaded (again at each try).
    ProjSession();
    ~ProjSession();
    ProjSession(const ProjSession&) = delete;
    ProjSession& operator=(const ProjSession&) = delete;

    const ProjApi* operator->() const noexcept { return m_api; }
    PJ_CONTEXT* Context() const noexcept { return m_context; }
    // A second context of the process, made on first use, that opens no database: operations
    // made of PROJ strings in it cost no read of PROJ's database, which Context() opens for
    // them. Used in a session, as Context() is.
    PJ_CONTEXT* ContextWithoutDatabase();
    // The last error PROJ logged in this session; empty when there is none.
    std::string LastMessage() const;

  private:
    std::unique_lock<std::recursive_mutex> m_lock;
    const ProjApi* m_api;
    PJ_CONTEXT* m_context;
};

// Destroys a PROJ object in a session of its own.
struct ProjDeleter
{
    void operator()(PJ* object) const noexcept;
};
using ProjPtr = std::unique_ptr<PJ, ProjDeleter>;
} // namespace rovadel::host::detail
