// The dashboard: heading, the three stat cards (figures from the core's workspace
// summary), the referrals and sign-forecast buttons, the panels' slots, the privacy card.
import { useChartViewer } from '../chart/ChartViewer';
import { useState } from 'react';
import { ExplorerModal, type ExplorerTab } from '../explorer/ExplorerModal';
import { ReferralsModal } from '../explorer/ReferralsModal';
import { UpcomingPanels } from '../calendar/UpcomingPanels';
import { useI18n } from '../i18n/I18nContext';
import { RevenueModal } from '../revenue/RevenueModal';
import { OutreachPanel } from '../outreach/OutreachPanel';
import type { StringKey } from '../i18n/strings';
import { ShieldIcon } from '../ui/icons';
import type { ClientRow, StatsRecord } from '../data/types';

function StatCard({
  label,
  figure,
  line,
  onClick,
}: {
  label: StringKey;
  figure: string | number;
  line: StringKey;
  onClick?: () => void;
}) {
  const { t } = useI18n();
  return (
    <button
      type="button"
      className="stat-card"
      disabled={!onClick}
      title={onClick ? undefined : t('notYetAvailable')}
      onClick={onClick}>
      <span className="stat-label">{t(label)}</span>
      <span className="stat-figure serif">{figure}</span>
      <span className="stat-line">{t(line)} →</span>
    </button>
  );
}

export function Dashboard({ stats, onOpenClient }: { stats: StatsRecord; onOpenClient: (client: ClientRow) => void }) {
  const { t } = useI18n();
  const [revenueOpen, setRevenueOpen] = useState(false);
  const [explorerTab, setExplorerTab] = useState<ExplorerTab | null>(null);
  const [referralsOpen, setReferralsOpen] = useState(false);
  const chartViewer = useChartViewer();
  return (
    <div className="dashboard">
      <h2 className="serif dashboard-heading">{t('title')}</h2>
      <p className="dashboard-line">{t('subtitle')}</p>
      <div className="stat-cards">
        <StatCard
          label="registeredClients"
          figure={stats.totalClients}
          line="totalPortfolio"
          onClick={() => setExplorerTab('clients')}
        />
        <StatCard
          label="sessionsDone"
          figure={stats.totalSessions}
          line="totalSessionsJournal"
          onClick={() => setExplorerTab('sessions')}
        />
        <StatCard
          label="annualRevenue"
          figure={stats.annualRevenue}
          line="revenueFromSessions"
          onClick={() => setRevenueOpen(true)}
        />
      </div>
      <div className="dashboard-links">
        <button type="button" className="button-secondary" onClick={() => setReferralsOpen(true)}>
          {t('referralsBtn')} →
        </button>
        <button type="button" className="button-secondary" onClick={chartViewer.openSignForecast}>
          {t('signForecastBtn')} →
        </button>
      </div>
      {/* Upcoming appointments, upcoming birthdays and the outreach opportunities go here. */}
      <div className="dashboard-panels">
        <UpcomingPanels onOpenClient={onOpenClient} />
      </div>
      {revenueOpen && <RevenueModal onClose={() => setRevenueOpen(false)} />}
      {explorerTab && (
        <ExplorerModal tab={explorerTab} onClose={() => setExplorerTab(null)} onOpenClient={onOpenClient} />
      )}
      {referralsOpen && <ReferralsModal onClose={() => setReferralsOpen(false)} />}
      <OutreachPanel stats={stats} />
      <section className="privacy-card">
        <h3 className="serif">
          <ShieldIcon /> {t('privacyAssurance')}
        </h3>
        <p>{t('privacyText')}</p>
      </section>
    </div>
  );
}
