// The explorer: all clients or all sessions in one sortable, searchable table, copied or
// saved as CSV. The core filters, sorts and writes the cells; only the rows in view are
// asked for and drawn, so a practice of many thousand rows scrolls smoothly.
import { useEffect, useRef, useState } from 'react';
import './explorer.css';
import { call } from '../data/api';
import { saveCsvFile } from '../data/native';
import { useI18n } from '../i18n/I18nContext';
import type { StringKey } from '../i18n/strings';
import { Modal } from '../ui/Modal';
import { useCopiedFlag } from '../ui/useCopiedFlag';
import { useVersions } from '../data/dataContext';
import type { ClientRow } from '../data/types';

export type ExplorerTab = 'clients' | 'sessions';

interface Row {
  id: string;
  clientId?: string;
  active?: boolean;
  cells: string[];
}
interface Answer {
  clients: number;
  sessions: number;
  matched: number;
  first: number;
  rows: Row[];
}

const COLUMNS: Record<ExplorerTab, { label: StringKey; sortKey?: string }[]> = {
  clients: [
    { label: 'nameSurname', sortKey: 'name' },
    { label: 'colStatus', sortKey: 'status' },
    { label: 'birthDate', sortKey: 'birthDate' },
    { label: 'birthTime' },
    { label: 'birthPlace', sortKey: 'birthPlace' },
    { label: 'colCoords' },
    { label: 'colTimezone' },
    { label: 'email' },
    { label: 'phone' },
    { label: 'referral' },
    { label: 'colSessions', sortKey: 'sessions' },
    { label: 'colValue', sortKey: 'value' },
    { label: 'colLastSession', sortKey: 'lastSession' },
  ],
  sessions: [
    { label: 'colDate', sortKey: 'date' },
    { label: 'colClient', sortKey: 'client' },
    { label: 'colTopic', sortKey: 'topic' },
    { label: 'colFee', sortKey: 'fee' },
    { label: 'colNextFocus' },
    { label: 'colNotes' },
  ],
};

const ROW_HEIGHT = 40; // px, one line per cell (longer texts are cut with an ellipsis)
const OVERSCAN = 10; // rows drawn beyond each edge

// The search text and the sort stay while the workspace runs, across openings.
const kept = { search: '', sortKey: 'name', descending: false };

export function ExplorerModal({
  tab: initialTab,
  onClose,
  onOpenClient,
}: {
  tab: ExplorerTab;
  onClose: () => void;
  onOpenClient: (client: ClientRow) => void;
}) {
  const { t, language } = useI18n();
  const { clients: clientsVersion, sessions: sessionsVersion, packages: packagesVersion } = useVersions();
  const [tab, setTab] = useState<ExplorerTab>(initialTab);
  const [search, setSearch] = useState(kept.search);
  const [sort, setSort] = useState({ key: kept.sortKey, descending: kept.descending });
  const [answer, setAnswer] = useState<Answer | null>(null);
  const [answered, setAnswered] = useState(''); // the request the shown rows answer
  const [failure, setFailure] = useState('');
  const [view, setView] = useState({ scrollTop: 0, height: 600 });
  const [copied, copy] = useCopiedFlag();
  const scroller = useRef<HTMLDivElement>(null);

  useEffect(() => {
    kept.search = search;
    kept.sortKey = sort.key;
    kept.descending = sort.descending;
  }, [search, sort]);

  const first = Math.max(0, Math.floor(view.scrollTop / ROW_HEIGHT) - OVERSCAN);
  const count = Math.ceil(view.height / ROW_HEIGHT) + 2 * OVERSCAN;
  const query = {
    kind: tab,
    searchText: search,
    sortKey: sort.key,
    descending: sort.descending,
    language: language.code,
  };

  const request = JSON.stringify({ ...query, first, count, clientsVersion, sessionsVersion, packagesVersion });
  useEffect(() => {
    let cancelled = false;
    call<Answer>('explorerRows', { ...query, first, count }).then(
      (r) => {
        if (!cancelled) {
          setAnswer(r);
          setAnswered(request);
          setFailure('');
        }
      },
      (error) => {
        if (!cancelled) setFailure(error instanceof Error ? error.message : String(error));
      },
    );
    return () => {
      cancelled = true;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [tab, search, sort, first, count, language.code, clientsVersion, sessionsVersion, packagesVersion]);

  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const measure = () => setView({ scrollTop: el.scrollTop, height: el.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const switchTab = (next: ExplorerTab) => {
    setTab(next);
    setSearch('');
    setSort(next === 'clients' ? { key: 'name', descending: false } : { key: 'date', descending: true });
    scroller.current?.scrollTo(0, 0);
  };
  const sortBy = (key: string) =>
    setSort((s) => (s.key === key ? { key, descending: !s.descending } : { key, descending: false }));
  const csv = () => call<{ text: string; download: string; fileName: string }>('buildCsv', query);
  const openClient = async (id: string) => {
    const r = await call<{ client: ClientRow | null }>('clientRecord', { id }).catch(() => null);
    if (r?.client) {
      onOpenClient(r.client);
      onClose();
    }
  };

  const columns = COLUMNS[tab];
  const rows = answer?.rows ?? [];
  const matched = answer?.matched ?? 0;
  const knownSort = columns.some((c) => c.sortKey === sort.key) ? sort.key : tab === 'clients' ? 'name' : 'date';

  const tabs = (
    <span className="explorer-tabs" role="tablist">
      {(['clients', 'sessions'] as const).map((name) => (
        <button
          key={name}
          type="button"
          role="tab"
          aria-selected={tab === name}
          className={`explorer-tab${tab === name ? ' active' : ''}`}
          onClick={() => switchTab(name)}>
          {t(name === 'clients' ? 'explorerTabClients' : 'explorerTabSessions')}
          <span className="explorer-badge">{answer ? answer[name] : '…'}</span>
        </button>
      ))}
    </span>
  );

  return (
    <Modal id="explorer" title={tabs} width={1152} enlargeable closeLabel={t('dismiss')} onClose={onClose}>
      <div className="explorer-bar">
        <input
          type="search"
          className="explorer-search"
          value={search}
          placeholder={t('searchClient')}
          aria-label={t('searchClient')}
          onChange={(e) => {
            setSearch(e.target.value);
            scroller.current?.scrollTo(0, 0);
          }}
        />
        <button
          type="button"
          className="button-secondary"
          onClick={async () => {
            try {
              await copy((await csv()).text);
            } catch (e) {
              setFailure(e instanceof Error ? e.message : String(e));
            }
          }}>
          {copied ? t('explorerCopied') : t('explorerCopyCsv')}
        </button>
        <button
          type="button"
          className="button-secondary"
          onClick={async () => {
            try {
              const f = await csv();
              await saveCsvFile(f.download, f.fileName);
            } catch (e) {
              setFailure(e instanceof Error ? e.message : String(e));
            }
          }}>
          {t('explorerDownloadCsv')}
        </button>
      </div>
      {failure && (
        <p className="form-error" role="alert">
          {failure}
        </p>
      )}
      <div
        className="explorer-scroll"
        ref={scroller}
        onScroll={(e) => {
          const el = e.currentTarget;
          setView({ scrollTop: el.scrollTop, height: el.clientHeight });
        }}>
        <table
          className={`explorer-table explorer-${tab}`}
          aria-rowcount={matched + 1}
          aria-busy={answered !== request}>
          <thead>
            <tr>
              {columns.map((c) => {
                const sorted = c.sortKey !== undefined && c.sortKey === knownSort;
                return (
                  <th
                    key={c.label}
                    scope="col"
                    aria-sort={
                      sorted ? (sort.descending ? 'descending' : 'ascending') : c.sortKey ? 'none' : undefined
                    }>
                    {c.sortKey ? (
                      <button type="button" className="explorer-sort" onClick={() => sortBy(c.sortKey!)}>
                        {t(c.label)}
                        {sorted && <span aria-hidden="true"> {sort.descending ? '▼' : '▲'}</span>}
                      </button>
                    ) : (
                      t(c.label)
                    )}
                  </th>
                );
              })}
            </tr>
          </thead>
          <tbody>
            {answer && answer.first > 0 && <tr aria-hidden="true" style={{ height: answer.first * ROW_HEIGHT }} />}
            {rows.map((row, i) => (
              <tr key={row.id} aria-rowindex={(answer?.first ?? 0) + i + 2} style={{ height: ROW_HEIGHT }}>
                {row.cells.map((cell, c) => (
                  <td key={c} title={cell}>
                    {tab === 'clients' && c === 0 ? (
                      <button type="button" className="explorer-link" onClick={() => openClient(row.id)}>
                        {cell}
                      </button>
                    ) : tab === 'clients' && c === 1 ? (
                      <span className={`status-badge ${row.active ? 'is-active' : 'is-passive'}`}>{cell}</span>
                    ) : tab === 'sessions' && c === 1 && row.clientId ? (
                      <button type="button" className="explorer-link" onClick={() => openClient(row.clientId!)}>
                        {cell}
                      </button>
                    ) : (
                      cell
                    )}
                  </td>
                ))}
              </tr>
            ))}
            {answer && (
              <tr
                aria-hidden="true"
                style={{ height: Math.max(0, matched - answer.first - rows.length) * ROW_HEIGHT }}
              />
            )}
          </tbody>
        </table>
      </div>
    </Modal>
  );
}
