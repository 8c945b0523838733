#pragma once

// The tokens that put clock times, dates, day numbers and durations into direction texts. Each
// reads the caller record of the output (SDirOutputRecord) for the item being written, and the
// trip plan it points to. Clock times and dates come out as the thread locale's national-language
// texts; durations go through the token's duration format.
//
// Missing data (no caller record, no trip plan or one without a known start time, no time at the
// source, no current stop) gives the shared empty result.

#include "core/CMyDateTime.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "tokens/CLngTokenColl.h"
#include "tokens/CLngTokenResultCache.h"

#include <cstdint>

class CDirConfigTokenI;
class CDirectionsNetworkI;
class CLngTokenFactoryI;
struct SDirOutputRecord;

// ---- clock times ----

// A clock time without seconds, rounded to the nearest minute, or in the custom format of the
// definition's resource 0 (a wide strftime format, unrounded), fixed at the first generation.
class CTimeBaseToken : public CLngTokenI
{
  public:
    void Generate(const CLngGenerationContext* context, CMyUnkPtr<CLngTokenResultI>& result) final;
    // The time to show; false when the source has none.
    virtual bool GetTime(const CLngGenerationContext* context, CMyDateTime& time) = 0;

  protected:
    // Throws std::runtime_error "Not implemented" when the format string does not compile.
    CTimeBaseToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                   CLngTokenFactoryI* factory,
                   CMyUnkPtr<CLngTokenResultCache> cache);
    ~CTimeBaseToken() override;

  private:
    void EvaluateFormat(const CLngGenerationContext* context);

    std::uint32_t m_formatEvaluated = 0;
    std::uint32_t m_customFormatPresent = 0;
    CMyUnkPtr<CLngTokenI> m_formatToken;
    CMyString m_customFormat;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// "ArriveTime": the start time of the item being written.
class CArriveTimeToken : public CTimeBaseToken
{
  public:
    using CTimeBaseToken::CTimeBaseToken;
    bool GetTime(const CLngGenerationContext* context, CMyDateTime& time) override;
};

// "DepartTime": the end time of the item being written.
class CDepartTimeToken : public CTimeBaseToken
{
  public:
    using CTimeBaseToken::CTimeBaseToken;
    bool GetTime(const CLngGenerationContext* context, CMyDateTime& time) override;
};

// "TotalETAStart": the first stop's arrival; "TotalETAEnd": the last stop's departure.
class CTotalETAToken : public CTimeBaseToken
{
  public:
    CTotalETAToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                   CLngTokenFactoryI* factory,
                   CMyUnkPtr<CLngTokenResultCache> cache,
                   std::uint32_t end);
    bool GetTime(const CLngGenerationContext* context, CMyDateTime& time) override;

  private:
    std::uint32_t m_end;
};

// ---- dates and times ----

// The short date, a blank and the clock time; only the clock time for a time of day (a date
// before 1901).
class CDateTimeBaseToken : public CLngTokenI
{
  public:
    void Generate(const CLngGenerationContext* context, CMyUnkPtr<CLngTokenResultI>& result) final;
    // The time to show; false when the source has none.
    virtual bool GetTime(const CLngGenerationContext* context, CMyDateTime& time) = 0;

  protected:
    explicit CDateTimeBaseToken(CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CDateTimeBaseToken() override;

  private:
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// "StopTimeWindowStart" / "StopTimeWindowEnd": the current stop's time window.
class CStopTimeWindowToken : public CDateTimeBaseToken
{
  public:
    CStopTimeWindowToken(CMyUnkPtr<CLngTokenResultCache> cache, std::uint32_t end) noexcept;
    bool GetTime(const CLngGenerationContext* context, CMyDateTime& time) override;

  private:
    std::uint32_t m_end;
};

// "TotalTimeStart" / "TotalTimeEnd": the first stop's arrival and the last stop's departure;
// only their time of day when the route has a start time of its own.
class CTotalTimestampToken : public CDateTimeBaseToken
{
  public:
    CTotalTimestampToken(CMyUnkPtr<CLngTokenResultCache> cache, std::uint32_t end) noexcept;
    bool GetTime(const CLngGenerationContext* context, CMyDateTime& time) override;

  private:
    std::uint32_t m_end;
};

// ---- day numbers ----

// "DayNumber": 1 + the trip's day changes at or before the current item.
class CDayNumberToken : public CLngTokenI
{
  public:
    CDayNumberToken() noexcept;
    ~CDayNumberToken() override;

    // Without a trip plan there is no day change. Throws std::runtime_error "Generic exception"
    // when the current item cannot be read.
    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;
};

// ---- durations ----

// A duration in seconds through the token's duration format.
class CTimeSpanBaseToken : public CLngTokenI
{
  public:
    void Generate(const CLngGenerationContext* context, CMyUnkPtr<CLngTokenResultI>& result) final;
    // The duration to show; false when there is none.
    virtual bool GetDuration(const CLngGenerationContext* context, double& seconds) = 0;

  protected:
    CTimeSpanBaseToken(CMyUnkPtr<CLngTokenI> format,
                       CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CTimeSpanBaseToken() override;

  private:
    CMyUnkPtr<CLngTokenI> m_format;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// A duration read from the network's "TIME" attribute.
class CTimeSpanBaseNetworkToken : public CTimeSpanBaseToken
{
  protected:
    CTimeSpanBaseNetworkToken(CMyUnkPtr<CLngTokenI> format,
                              CMyUnkPtr<CLngTokenResultCache> cache,
                              CMyUnkPtr<CDirectionsNetworkI> network,
                              std::uint32_t timeFound,
                              std::uint32_t timeAttribute) noexcept;
    ~CTimeSpanBaseNetworkToken() override;

    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_timeFound;
    std::uint32_t m_timeAttribute;
};

// "TotalTimeSpan": "TIME" over the whole path.
class CTotalTimeToken : public CTimeSpanBaseNetworkToken
{
  public:
    using CTimeSpanBaseNetworkToken::CTimeSpanBaseNetworkToken;
    bool GetDuration(const CLngGenerationContext* context, double& seconds) override;
};

// "ItemTime": "TIME" from the current item to where it ends.
class CItemTimeToken : public CTimeSpanBaseNetworkToken
{
  public:
    using CTimeSpanBaseNetworkToken::CTimeSpanBaseNetworkToken;
    // Throws std::runtime_error "Generic exception" when the item or its end cannot be had.
    bool GetDuration(const CLngGenerationContext* context, double& seconds) override;
};

// "TravelTime": the planned time from the last day start (or the route start) to the route end.
class CTravelTimeToken : public CTimeSpanBaseNetworkToken
{
  public:
    using CTimeSpanBaseNetworkToken::CTimeSpanBaseNetworkToken;
    bool GetDuration(const CLngGenerationContext* context, double& seconds) override;
};

// "StopStayTime", "StopWaitTime", "StopViolationTime", "StopFullTime": a value of the current
// stop (kinds 0 to 3).
class CStopDurationToken : public CTimeSpanBaseToken
{
  public:
    CStopDurationToken(CMyUnkPtr<CLngTokenI> format,
                       CMyUnkPtr<CLngTokenResultCache> cache,
                       std::uint32_t kind) noexcept;
    bool GetDuration(const CLngGenerationContext* context, double& seconds) override;

  private:
    std::uint32_t m_kind;
};

// "TotalStop...Time": a value of every stop added up; nothing when the sum is not positive.
class CTotalStopDurationToken : public CTimeSpanBaseToken
{
  public:
    CTotalStopDurationToken(CMyUnkPtr<CLngTokenI> format,
                            CMyUnkPtr<CLngTokenResultCache> cache,
                            std::uint32_t kind) noexcept;
    bool GetDuration(const CLngGenerationContext* context, double& seconds) override;

  private:
    std::uint32_t m_kind;
};

// "RestDuration": the planning parameters' rest duration.
class CRestDurationToken : public CTimeSpanBaseToken
{
  public:
    using CTimeSpanBaseToken::CTimeSpanBaseToken;
    bool GetDuration(const CLngGenerationContext* context, double& seconds) override;
};

// ---- stops and time zones ----

// "StopArrival"(a, b): b at a stop with a violation, else a at a stop with a wait, else nothing.
class CStopArrivalToken : public CLngTokenI
{
  public:
    CStopArrivalToken(CMyUnkPtr<CLngTokenColl> arguments,
                      CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CStopArrivalToken() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenColl> m_arguments;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// "TZChange": the change of UTC offset at the current item (not the first), through the duration
// format, whose "Sign" shows its direction.
class CLngTokenTZChange : public CLngTokenI
{
  public:
    CLngTokenTZChange(CMyUnkPtr<CDirectionsNetworkI> network,
                      std::uint32_t utcShiftFound,
                      std::uint32_t utcShiftAttribute,
                      CMyUnkPtr<CLngTokenI> format,
                      CMyUnkPtr<CLngTokenResultCache> cache) noexcept;
    ~CLngTokenTZChange() override;

    // Throws std::runtime_error "Not implemented" when the current item cannot be had.
    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_utcShiftFound;
    std::uint32_t m_utcShiftAttribute;
    CMyUnkPtr<CLngTokenI> m_format;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};
