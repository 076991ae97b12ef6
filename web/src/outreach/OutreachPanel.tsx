// The dashboard's outreach panel: header with the information block and the booked chip,
// then one group per client (dot, name, value) with its upcoming rows and a "Past" toggle.
// The core builds the groups with every text in the UI language, a page at a time: the
// panel asks for the next page as its list is scrolled near its end, asks again (as many
// groups as are shown) after every write and language change, and then raises the
// near-transit notifications.
import { useCallback, useEffect, useRef, useState, type UIEvent } from 'react';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';
import { useVersions } from '../data/dataContext';
import type { StatsRecord } from '../data/types';
import { notifyNearOpportunities } from './nearNotifications';
import { OpportunityRowView } from './OpportunityRowView';
import { useOutreach } from './OutreachProvider';
import { NO_TIER_COLOUR, TIER_COLOURS, type OpportunityGroup } from './outreachTypes';
import './outreach.css';

interface OutreachPanelProps {
  stats: StatsRecord; // the booked/contacted chip: figures of the last workspace reload
}

// Which clients' past rows are shown, while the application runs.
const openPasts = new Set<string>();

const PAGE_GROUPS = 40;
// The next page is asked for when the list is scrolled this close to its end (px).
const NEAR_END = 400;

interface PanelAnswer {
  groups: OpportunityGroup[];
  total: number;
}

export function OutreachPanel({ stats }: OutreachPanelProps) {
  const { t, language } = useI18n();
  const versions = useVersions();
  const { openClientCard, astrologerName } = useOutreach();
  const [groups, setGroups] = useState<OpportunityGroup[] | null>(null);
  const [problem, setProblem] = useState('');
  const [showInfo, setShowInfo] = useState(false);
  const [pastsShown, setPastsShown] = useState<Set<string>>(() => new Set(openPasts));
  const [total, setTotal] = useState(0);
  const [reloads, setReloads] = useState(0);
  const latest = useRef(0);
  const shownCount = useRef(0); // groups on screen, kept when the list is asked again
  const loadingMore = useRef(false);

  const reload = useCallback(() => setReloads((n) => n + 1), []);

  useEffect(() => {
    const asked = ++latest.current;
    const limit = Math.max(PAGE_GROUPS, shownCount.current);
    call<PanelAnswer>('outreachPanel', { language: language.code, astrologerName, offset: 0, limit }).then(
      (answer) => {
        if (asked !== latest.current) return;
        shownCount.current = answer.groups.length;
        setGroups(answer.groups);
        setTotal(answer.total);
        setProblem('');
        void notifyNearOpportunities(language.code);
      },
      (error) => {
        if (asked === latest.current)
          setProblem(t('outreachLoadFailed', { reason: error instanceof Error ? error.message : '' }));
      },
    );
  }, [
    language.code,
    astrologerName,
    versions.clients,
    versions.sessions,
    versions.packages,
    versions.alerts,
    reloads,
    t,
  ]);

  // Scrolled near the end of what is shown: the next page, unless a reload is under way
  // (its answer would replace the list the page belongs to).
  const onListScroll = (event: UIEvent<HTMLDivElement>) => {
    const list = event.currentTarget;
    if (loadingMore.current || groups === null || groups.length >= total) return;
    if (list.scrollHeight - list.scrollTop - list.clientHeight > NEAR_END) return;
    loadingMore.current = true;
    const asked = latest.current;
    call<PanelAnswer>('outreachPanel', {
      language: language.code,
      astrologerName,
      offset: groups.length,
      limit: PAGE_GROUPS,
    })
      .then(
        (answer) => {
          if (asked !== latest.current) return;
          setGroups((shown) => {
            const next = [...(shown ?? []), ...answer.groups];
            shownCount.current = next.length;
            return next;
          });
          setTotal(answer.total);
        },
        (error) => {
          if (asked === latest.current)
            setProblem(t('outreachLoadFailed', { reason: error instanceof Error ? error.message : '' }));
        },
      )
      .finally(() => {
        loadingMore.current = false;
      });
  };

  const togglePast = (clientId: string) => {
    if (openPasts.has(clientId)) openPasts.delete(clientId);
    else openPasts.add(clientId);
    setPastsShown(new Set(openPasts));
  };

  return (
    <section className="outreach-panel" aria-label={t('upcomingTransits')}>
      <header className="outreach-header">
        <h3 className="serif">
          <span aria-hidden="true">✨</span> {t('upcomingTransits')}
        </h3>
        <div className="outreach-header-side">
          <button
            type="button"
            className="icon-button outreach-info-button"
            title={t('outreachInfo')}
            aria-label={t('outreachInfo')}
            aria-expanded={showInfo}
            onClick={() => setShowInfo(!showInfo)}>
            ⓘ
          </button>
          {stats.contacted > 0 && (
            <span className="outreach-booked-chip" title={t('bookedTitle')}>
              ✓ {stats.booked}/{stats.contacted} {t('bookedLabel')}
            </span>
          )}
          <span className="outreach-chip">{t('proactiveOpportunities')}</span>
        </div>
      </header>
      {showInfo && (
        <p className="outreach-info">
          <strong>{t('astronomicalTitle')}:</strong> {t('transitExplanation')}
        </p>
      )}
      {problem && (
        <p className="outreach-problem" role="alert">
          {problem}
        </p>
      )}
      {groups === null && !problem && <p className="outreach-empty">{t('outreachLoading')}</p>}
      {groups !== null && groups.length === 0 && <p className="outreach-empty">{t('noTransitAlerts')}</p>}
      {groups !== null && groups.length > 0 && (
        <div className="outreach-list" onScroll={onListScroll}>
          {groups.map((group) => (
            <div key={group.clientId} className="outreach-group" data-client={group.clientId}>
              <div className="outreach-group-head">
                <span
                  className="tier-dot"
                  style={{ background: group.dotTier ? TIER_COLOURS[group.dotTier] : NO_TIER_COLOUR }}
                />
                <button type="button" className="outreach-client-name" onClick={() => openClientCard(group.clientId)}>
                  {group.name}
                </button>
                {group.valueText && <span className="outreach-value">{group.valueText}</span>}
              </div>
              {group.ups.map((row) => (
                <OpportunityRowView key={row.key} row={row} group={group} onChanged={reload} />
              ))}
              {group.pasts.length > 0 && (
                <button
                  type="button"
                  className="outreach-past-toggle"
                  aria-expanded={pastsShown.has(group.clientId)}
                  onClick={() => togglePast(group.clientId)}>
                  {pastsShown.has(group.clientId) ? '▾' : '▸'} {t('pastEventsLabel')} ({group.pasts.length})
                </button>
              )}
              {pastsShown.has(group.clientId) &&
                group.pasts.map((row) => (
                  <OpportunityRowView key={row.key} row={row} group={group} onChanged={reload} />
                ))}
            </div>
          ))}
        </div>
      )}
    </section>
  );
}
