// The sidebar, top to bottom: header, search and filters, client list, actions, the
// settings panel when open, and the calendar slot. The list scrolls on its own, so the
// rest stays in view however many clients there are.
import { useCallback, useRef, useState } from 'react';
import { useI18n } from '../i18n/I18nContext';
import type { AspectDef } from '../settings/chartSettings';
import { SettingsPanel } from '../settings/SettingsPanel';
import type { SettingsDraft } from '../settings/settingsDraft';
import { SessionCalendar } from '../calendar/SessionCalendar';
import { DownloadIcon, GearIcon, LockIcon, PlusIcon, SearchIcon, UploadIcon } from '../ui/icons';
import { ClientList } from './ClientList';
import { useVersions } from '../data/dataContext';
import { LanguageMenu } from './LanguageMenu';
import type { ClientRow, StatusCounts } from '../data/types';
import { usePracticeFiles } from './usePracticeFiles';
import { useSidebarList, type StatusFilter } from './useSidebarList';

interface SidebarProps {
  selectedClientId: string | null;
  onSelectClient: (client: ClientRow) => void;
  onChooseLanguage: (code: string) => void;
  onOpenPrivacy: () => void;
  settings: SettingsDraft;
  onSettingsChange: (update: (draft: SettingsDraft) => SettingsDraft) => void;
  aspectDefs: AspectDef[];
  tagFilter: string; // set from the sidebar's drop-down or a tag on the client card
  onTagFilterChange: (tag: string) => void;
  onNewClient: () => void;
  onReviewBirthPlaces: () => void;
  onPracticeReplaced: () => void; // after a restore or the demo data
}

const NO_COUNTS: StatusCounts = { all: 0, active: 0, passive: 0 };

export function Sidebar(props: SidebarProps) {
  const { selectedClientId, onSelectClient, onChooseLanguage, onOpenPrivacy } = props;
  const { t, language } = useI18n();
  const [searchText, setSearchText] = useState('');
  const [statusFilter, setStatusFilter] = useState<StatusFilter>('all');
  const { tagFilter, onTagFilterChange: setTagFilter } = props;
  const [settingsOpen, setSettingsOpen] = useState(false);

  const { clients: clientsVersion } = useVersions();
  const { listRef, answer } = useSidebarList(
    { searchText, status: statusFilter, tag: tagFilter },
    language.code,
    clientsVersion,
  );
  // The buttons always count every client, whatever the filters show.
  const counts = answer?.counts ?? NO_COUNTS;
  const tags = answer?.tagVocabulary ?? [];
  const files = usePracticeFiles(props.onPracticeReplaced);
  const importPicker = useRef<HTMLInputElement>(null);
  const loadDemo = files.loadDemoData;
  const loadDemoData = useCallback(() => void loadDemo(), [loadDemo]);

  return (
    <aside className="sidebar" aria-label={t('explorerTabClients')}>
      <header className="sidebar-header">
        <div className="sidebar-title-row">
          <h1 className="serif product-name">Orbisk</h1>
          <LanguageMenu onChoose={onChooseLanguage} />
          <span className="local-pill">
            <span className="pulse-dot" />
            {t('localLabel')}
          </span>
        </div>
        <p className="sidebar-tagline">{t('clientJournal')}</p>
      </header>

      <div className="sidebar-filters">
        <label className="search-box">
          <SearchIcon size={14} />
          <input
            type="search"
            value={searchText}
            placeholder={t('searchPlaceholder')}
            onChange={(event) => setSearchText(event.target.value)}
          />
        </label>
        <div className="status-filter" role="group">
          {(['all', 'active', 'passive'] as const).map((status) => (
            <button
              key={status}
              type="button"
              aria-pressed={statusFilter === status}
              className={statusFilter === status ? 'is-current' : undefined}
              onClick={() => setStatusFilter(status)}>
              {t(status)} ({counts[status]})
            </button>
          ))}
        </div>
        {tags.length > 0 && (
          <select
            className="tag-filter"
            value={tagFilter}
            title={t('filterByTagTitle')}
            onChange={(event) => setTagFilter(event.target.value)}>
            <option value="">{t('allTags')}</option>
            {tags.map((tag) => (
              <option key={tag} value={tag}>
                {tag}
              </option>
            ))}
          </select>
        )}
      </div>

      <ClientList
        listRef={listRef}
        answer={answer}
        searchIsEmpty={searchText === ''}
        selectedClientId={selectedClientId}
        onSelect={onSelectClient}
        onLoadDemoData={loadDemoData}
        demoBusy={files.busy === 'demo'}
      />
      {/* From an entry, one Tab and Enter lead past the sidebar and the card to the form. */}
      {selectedClientId && (
        <a
          className="skip-link"
          href="#session-form"
          onClick={(event) => {
            event.preventDefault();
            document.querySelector<HTMLElement>('#session-form input[name="topic"]')?.focus();
          }}>
          {t('skipToSessionForm')}
        </a>
      )}

      <div className="sidebar-actions">
        <button type="button" className="button-primary wide" onClick={props.onNewClient}>
          <PlusIcon /> {t('newClientCard')}
        </button>
        <div className="action-row">
          <button
            type="button"
            className="button-secondary"
            disabled={files.busy === 'export'}
            onClick={() => void files.exportBackup()}>
            <DownloadIcon /> {t('exportBackup')}
          </button>
          {/* A real button opens the hidden file picker, so Tab reaches Import and Enter or Space opens it. */}
          <button
            type="button"
            className="button-secondary"
            disabled={files.busy === 'import'}
            onClick={() => importPicker.current?.click()}>
            <UploadIcon /> {t('importBackup')}
          </button>
          <input
            ref={importPicker}
            type="file"
            accept=".json"
            hidden
            tabIndex={-1}
            data-testid="import-backup"
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = ''; // the same file may be chosen again
              if (file) void files.importBackup(file);
            }}
          />
        </div>
        <div className="action-row">
          <button type="button" className="button-secondary" title={t('privacyTitle')} onClick={onOpenPrivacy}>
            <LockIcon /> {t('privacyBadge')}
          </button>
          <button
            type="button"
            className="button-secondary"
            aria-expanded={settingsOpen}
            onClick={() => setSettingsOpen(!settingsOpen)}>
            <GearIcon /> {t('aiSettingsBtn')}
          </button>
        </div>
      </div>

      {settingsOpen && (
        <SettingsPanel
          draft={props.settings}
          onChange={props.onSettingsChange}
          aspectDefs={props.aspectDefs}
          onSaved={() => setSettingsOpen(false)}
          onReviewBirthPlaces={() => {
            setSettingsOpen(false);
            props.onReviewBirthPlaces();
          }}
        />
      )}

      <SessionCalendar onOpenClient={onSelectClient} />
    </aside>
  );
}
