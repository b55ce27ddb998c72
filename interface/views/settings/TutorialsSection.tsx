'use client';
import { tourList, useTour } from '../../frame/tours/TourProvider';
import { Icon } from '../../kit/Icon';
import { Switch } from '../../kit/Switch';
import { useToast } from '../../frame/toast';
import { useData } from '../../storage/DataProvider';
import { shownStepCount } from '../../frame/tours/tourList';
import { shownLayout } from '../shared/dashboardLayout';
import { SettingsSection } from './SettingsSection';

const WIDGET_TARGET = 'widget-';

export function TutorialsSection() {
  const api = useTour();
  const toast = useToast();
  const list = tourList;
  const { activeAccount, data } = useData();
  // The dashboard tour points at widgets; only those on the active account's dashboard are shown.
  const widgets = new Set<string>(
    activeAccount ? shownLayout(activeAccount, data.settings, null).map((it) => it.id) : [],
  );
  const present = (target: string) =>
    !target.startsWith(WIDGET_TARGET) || widgets.has(target.slice(WIDGET_TARGET.length));
  return (
    <SettingsSection
      id="tutorials"
      icon="school"
      title="Tutorials"
      sub="Short guided tours of each part of the app. They play by themselves the first time you open a page; replay them here any time."
      right={<Switch checked={api.auto} onChange={(on) => api.setAuto(on)} label="Show tips automatically" />}
    >
      <>
        <div className="grid grid-cols-1 md:grid-cols-2 xl:grid-cols-3 gap-space-sm">
          {list.map((tour) => {
            const seen = api.seen.has(tour.id);
            return (
              <div
                key={tour.id}
                className="flex items-center justify-between gap-space-sm bg-black/30 cut-sm px-space-md py-space-sm"
              >
                <div className="min-w-0">
                  <div className="font-label-data text-label-data font-bold truncate">{tour.name}</div>
                  <div
                    className={
                      seen
                        ? 'text-secondary font-label-micro text-label-micro'
                        : 'text-outline font-label-micro text-label-micro'
                    }
                  >
                    {shownStepCount(tour, present)} steps · {seen ? 'seen' : 'not seen yet'}
                  </div>
                </div>
                <button
                  type="button"
                  className="btn-ghost h-7 shrink-0"
                  aria-label={`Play ${tour.name}`}
                  onClick={() => api.start(tour.id)}
                >
                  <Icon name="play_arrow" size={14} />
                  Play
                </button>
              </div>
            );
          })}
        </div>
        <div>
          <button
            type="button"
            className="btn-ghost h-8"
            onClick={() => {
              api.resetSeen();
              api.setAuto(true);
              toast('Tips will show again on each page', 'info');
            }}
          >
            <Icon name="restart_alt" size={14} />
            Show all tips again
          </button>
        </div>
      </>
    </SettingsSection>
  );
}
