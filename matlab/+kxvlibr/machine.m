function results = machine(face, args, wanted)
%MACHINE  One design of an absorption machine of the library: its report and
%   its cycle. kxvlibr.single_effect, kxvlibr.double_effect,
%   kxvlibr.heat_transformer (and kxvlibr.chiller, the single effect's older
%   name) call it as
%
%   results = kxvlibr.machine(face, {option, value, ...}, nargout)
%
%   with face the calling function's name, the design options by the
%   machine's option words and the number of results the caller wants: none
%   prints the report; results is {text} or {text, cycle}. The cycle holds
%   each field of the C API's kxv_machine_result the machine fills, by its
%   name: a number, a column of the state or balance rows, or, for a record
%   of columns (state, balance), a struct array of the rows with the columns
%   as fields. The library computes the machine (kxv_machine_array of the C
%   API); a design that cannot run raises the error kxvlibr:<face> with the
%   library's reason.
%
%   See also kxvlibr.study, kxvlibr.description.
info = kxvlibr.machine_options(face);
if wanted > 2
    error('kxvlibr:arguments', ['kxvlibr.%s gives at most two outputs, the report and the ' ...
                                'cycle ([text, cycle] = kxvlibr.%s(...)), not %d'], face, face, wanted);
end
design = kxvlibr.machine_options(face, info, args, false);
[r, reason, report] = kxvlibr.machinery(info.id, 1, design{:});
if ~isempty(reason{1})
    error(['kxvlibr:' face], '%s', reason{1});
end
if wanted == 0
    fprintf('%s', report{1});
    results = {};
elseif wanted == 1
    results = report;
else
    results = {report{1}, cycle_of(info, r)};
end
end

function cycle = cycle_of(info, r)
cycle = r;
for field = info.fields(~cellfun(@isempty, {info.fields.column_names}) & [info.fields.used] > 0)
    cycle.(field.name) = cell2struct(num2cell(r.(field.name)), field.column_names, 2);
end
end
